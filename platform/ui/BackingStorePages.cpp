#include "platform/ui/BackingStorePages.h"

#include "platform/LargePages.h"

#include <QtGui/QBackingStore>
#include <QtGui/QImage>
#include <QtWidgets/QWidget>

void populateBackingStore(QWidget& widget)
{
    QWidget* const window = widget.window();
    QBackingStore* const store = window ? window->backingStore() : nullptr;
    QPaintDevice* const device = store ? store->paintDevice() : nullptr;
    if (!device || device->devType() != QInternal::Image)
        return;
    // Read only: the painter on the store holds the image, and a write access could copy it.
    const QImage& image = *static_cast<const QImage*>(device);
    // The buffer last brought in; a store keeps its buffer from paint to paint until it is resized.
    static const void* s_bits = nullptr;
    static qsizetype s_bytes = 0;
    if (image.constBits() == s_bits && image.sizeInBytes() == s_bytes)
        return;
    s_bits = image.constBits();
    s_bytes = image.sizeInBytes();
    populatePages(s_bits, std::size_t(s_bytes));
}
