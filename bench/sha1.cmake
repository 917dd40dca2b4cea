kcv_bench(sha1 LIBS updater common platform)
