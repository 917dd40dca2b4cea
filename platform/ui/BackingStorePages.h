#pragma once
// A window's first paint writes every pixel of a backing store the window system has just mapped for
// it, and each small page of it would come in by a page fault of its own at its first write: on a
// virtual machine those faults cost far more than the pixels (11-13 ms for the 875 pages of a 1227 x 731
// window, against under 1 ms for the same pages brought in by one call).

class QWidget;

// Brings in the pages of the backing store the widget's window paints into, once for each buffer the
// store maps. For a paint event, before the first write; the store is left as it is where its paint
// device is no image in memory.
void populateBackingStore(QWidget& widget);
