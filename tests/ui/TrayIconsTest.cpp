#include "ui/TrayIcons.h"

#include <QImage>
#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace ui {
namespace {

// Every picture the tray can show, by state: no connection, idle, the recording and saving animations.
const std::vector<int> trayPictures = {114, 2, 128, 129, 130, 115, 116, 123, 124, 125, 126, 122};

TEST(TrayIconsTest, EveryTrayPictureIsDistinctAtPanelSizes) {
    for (const int size : {16, 22}) {
        std::vector<QImage> images;
        for (const int resource : trayPictures) {
            SCOPED_TRACE("icon " + std::to_string(resource) + " at " + std::to_string(size));
            const QIcon icon = TrayIcons::icon(resource);
            ASSERT_FALSE(icon.isNull());
            const QImage image = icon.pixmap(size).toImage();
            EXPECT_EQ(image.size(), QSize(size, size));
            for (const QImage& earlier : images)
                EXPECT_NE(image, earlier);
            images.push_back(image);
        }
    }
}

TEST(TrayIconsTest, AnUnknownNumberHasNoPicture) {
    EXPECT_TRUE(TrayIcons::icon(9999).isNull());
}

} // namespace
} // namespace ui
