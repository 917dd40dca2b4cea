# The pre-allocation row's floor beside dd: Qt Core loaded, nothing done.
kcv_bench(empty_core LIBS Qt6::Core)
