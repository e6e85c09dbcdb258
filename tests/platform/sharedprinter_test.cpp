#include "platform/sharedprinter.h"

#include <gtest/gtest.h>

TEST(SharedPrinter, OneObjectThatNeverPrintsBelow300Dpi)
{
    QPrinter &printer = platform::sharedPrinter();
    EXPECT_EQ(&printer, &platform::sharedPrinter());
    EXPECT_GE(printer.resolution(), platform::kMinimumPrintDpi);

    // A choice made in a setup dialog stays; a resolution lowered by anyone is
    // raised again before the next use.
    printer.setPageOrientation(QPageLayout::Landscape);
    printer.setResolution(72);
    QPrinter &again = platform::sharedPrinter();
    EXPECT_EQ(again.pageLayout().orientation(), QPageLayout::Landscape);
    EXPECT_GE(again.resolution(), platform::kMinimumPrintDpi);
}
