kcv_bench(card_scan LIBS player common platform)
