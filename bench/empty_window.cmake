# The start row's floor: an empty Qt window, shown and ended at its first picture.
kcv_bench(empty_window LIBS Qt6::Widgets)
