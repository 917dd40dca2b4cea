kcv_bench(card_scan LIBS recordings common platform)
