kcv_bench(preallocate LIBS sdcard platform common)
