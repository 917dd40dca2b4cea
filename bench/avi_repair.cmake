kcv_bench(avi_repair LIBS telemetry common platform)
