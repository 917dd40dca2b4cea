kcv_bench(updater_cancel LIBS updater common platform)
