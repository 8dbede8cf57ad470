/*
 * Checks which file QtPictures loads for a name and when it reads it again. The tests write images
 * into a game folder and a share folder, then load by name and compare the pointer or the size in
 * twips, at 15 twips a pixel. Changes on disk count once the event loop has run, so a test calls
 * `betweenEvents` between a change and the load that should see it.
 */
#include "shell/qt_services.h"

#include <QCoreApplication>
#include <QImage>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include <unistd.h>

namespace fs = std::filesystem;

namespace {

class QtPicturesTest : public ::testing::Test {
protected:
    // The process id keeps test runs at the same time out of each other's folders. The order
    // {game, share} is the order of lookup.
    QtPicturesTest()
        : game(fs::temp_directory_path() / ("pimlet-pictures-" + std::to_string(getpid()))),
          share(game / "share"), pictures({game, share}) {
        fs::create_directories(share);
    }
    ~QtPicturesTest() override { fs::remove_all(game); }

    // The game hears of a change on disk between two of its events.
    static void betweenEvents() { QCoreApplication::processEvents(); }

    // Writes PNG data whatever the name's ending, so the .gif files here load by their content.
    // The ASSERT ends just this helper, not the test that called it.
    static void draw(const fs::path& path, int width, int height) {
        QImage image(width, height, QImage::Format_RGB32);
        image.fill(Qt::red);
        ASSERT_TRUE(image.save(QString::fromStdString(path.string()), "PNG"));
    }

    fs::path game, share;
    shell::QtPictures pictures;
};

TEST_F(QtPicturesTest, AnUnchangedFileIsDecodedOnceAndAChangedOneAgain) {
    draw(game / "pic1.gif", 100, 100);
    const model::PicturePtr first = pictures.load("pic1.gif");
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->widthTwips, 1500);
    // The same pointer, not merely an equal picture, shows that nothing was decoded again.
    EXPECT_EQ(pictures.load("pic1.gif"), first);

    draw(game / "pic1.gif", 50, 40);
    // Moves the time on by a second, since two writes close together could carry the same time and
    // look like one.
    fs::last_write_time(game / "pic1.gif",
                        fs::last_write_time(game / "pic1.gif") + std::chrono::seconds(1));
    betweenEvents();
    const model::PicturePtr changed = pictures.load("pic1.gif");
    ASSERT_NE(changed, nullptr);
    EXPECT_EQ(changed->widthTwips, 750);
    EXPECT_EQ(changed->heightTwips, 600);
}

TEST_F(QtPicturesTest, TheGamesFolderComesFirstThenTheInstalledPictures) {
    draw(share / "picX.gif", 30, 30);
    ASSERT_NE(pictures.load("picX.gif"), nullptr);
    EXPECT_EQ(pictures.load("picX.gif")->widthTwips, 450);
    // The share picture is already known by now, so the new file must displace a remembered
    // answer: 20 pixels give 300 twips, not 450.
    draw(game / "picX.gif", 20, 20);
    betweenEvents();
    EXPECT_EQ(pictures.load("picX.gif")->widthTwips, 300);
}

TEST_F(QtPicturesTest, AMissingOrBrokenFileGivesNoPicture) {
    EXPECT_EQ(pictures.load("picE.gif"), nullptr);
    // Starts with a GIF signature but holds no image, so that decoding has to fail.
    std::ofstream(game / "picE.gif") << "GIF89a, but not really";
    betweenEvents();
    EXPECT_EQ(pictures.load("picE.gif"), nullptr);
    draw(game / "pic2.gif", 10, 10);
    betweenEvents();
    ASSERT_NE(pictures.load("pic2.gif"), nullptr);
    fs::remove(game / "pic2.gif");
    betweenEvents();
    EXPECT_EQ(pictures.load("pic2.gif"), nullptr);
}

TEST_F(QtPicturesTest, ANameIsLookedUpOnceUntilTheFoldersChange) {
    draw(game / "picX.gif", 30, 30);
    const model::PicturePtr first = pictures.load("picX.gif");
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(pictures.load("picX.gif"), first);
    // Changed on disk, not yet heard of: the picture known is kept, the disk not looked at.
    draw(game / "picX.gif", 20, 20);
    fs::last_write_time(game / "picX.gif",
                        fs::last_write_time(game / "picX.gif") + std::chrono::seconds(1));
#ifndef _WIN32 // Windows looks at the disk on every load
    EXPECT_EQ(pictures.load("picX.gif"), first);
#endif
    betweenEvents();
    EXPECT_EQ(pictures.load("picX.gif")->widthTwips, 300) << "heard of: read again";

    // A file written beside it, and one written in place in the other folder, are heard of
    // too.
    EXPECT_EQ(pictures.load("picE.gif"), nullptr);
    // The name was just looked up in vain, so the remembered absence has to be dropped as well.
    draw(share / "picE.gif", 10, 10);
    betweenEvents();
    ASSERT_NE(pictures.load("picE.gif"), nullptr);
    EXPECT_EQ(pictures.load("picE.gif")->widthTwips, 150);
    // Truncating rewrites the existing file without adding or removing a name in the folder, so a
    // watch on the folder's entries alone could miss it.
    std::ofstream(share / "picE.gif", std::ios::trunc) << "no picture now";
    betweenEvents();
    EXPECT_EQ(pictures.load("picE.gif"), nullptr);
}

} // namespace
