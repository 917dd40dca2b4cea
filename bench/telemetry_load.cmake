kcv_bench(telemetry_load LIBS telemetry common platform)
