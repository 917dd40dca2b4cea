kcv_bench(format LIBS sdcard platform common)
