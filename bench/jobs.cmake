# One command per job, each timed as a whole process against its reference by bench/run.
kcv_bench(job_repair LIBS telemetry common platform)
kcv_bench(job_format LIBS sdcard platform common)
kcv_bench(job_preallocate LIBS sdcard platform common)
kcv_bench(job_sha1 LIBS updater common platform)
kcv_bench(job_telemetry LIBS telemetry common platform)
kcv_bench(cache)
kcv_bench(job_writes LIBS platform)
