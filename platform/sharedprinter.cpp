#include "platform/sharedprinter.h"

#include <QCoreApplication>

#include <memory>

namespace platform {

namespace {
std::unique_ptr<QPrinter> &printerSlot()
{
    static std::unique_ptr<QPrinter> printer;
    return printer;
}
// The print system's objects must go before the application object does.
void dropPrinter() { printerSlot().reset(); }
} // namespace

QPrinter &sharedPrinter()
{
    auto &printer = printerSlot();
    if (!printer) {
        printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
        // High resolution can mean 1200 dpi, which makes page pictures huge for no
        // visible gain; 300 dpi prints text cleanly.
        printer->setResolution(kMinimumPrintDpi);
        qAddPostRoutine(dropPrinter);
    }
    if (printer->resolution() < kMinimumPrintDpi)
        printer->setResolution(kMinimumPrintDpi);
    return *printer;
}

} // namespace platform
