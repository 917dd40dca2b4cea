# The picture against the cursor, read from the screen while the built player plays a numbered card.
kcv_bench(picture_lag LIBS settings Qt6::Gui)
