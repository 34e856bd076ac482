// Pictures of the real editor in each skin: each skin paints a picture of its own. With
// KRV_EDITOR_PICTURES set to a folder, the pictures are written there as PNG files
// ("editor-dark.png", "editor-light.png", "editor-black.png"), as the README shows them:
//   KRV_EDITOR_PICTURES=$PWD/docs/images build/tests/gui/krv_gui_tests --gtest_filter='EditorPictures*'

#include "harness/EditorFixture.h"

#include <cstdlib>

using namespace krvgui;
namespace StateNodes = Constants::StateNodes;

namespace
{
struct EditorPictures : EditorFixture
{
};

/** Share of the pixels of two equally sized images that differ by more than a little. */
double differingShare (const juce::Image& a, const juce::Image& b)
{
    int differing = 0;
    for (int y = 0; y < a.getHeight(); y += 3)
        for (int x = 0; x < a.getWidth(); x += 3)
            differing += near (a.getPixelAt (x, y), b.getPixelAt (x, y), 12) ? 0 : 1;
    return (double) differing / ((a.getWidth() / 3 + 1) * (a.getHeight() / 3 + 1));
}
} // namespace

TEST_F (EditorPictures, EachSkinPaintsTheEditorItsOwnWay)
{
    struct Skin { SkinHandler::Skin skin; const char* file; };
    const Skin skins[] = { { SkinHandler::Dark, "editor-dark.png" }, { SkinHandler::Light, "editor-light.png" },
                           { SkinHandler::Black, "editor-black.png" } };

    const auto* folder = std::getenv ("KRV_EDITOR_PICTURES");
    auto& e = openEditor();
    std::vector<juce::Image> pictures;

    for (const auto& s : skins)
    {
        SCOPED_TRACE (s.file);
        setSetting (StateNodes::EditorSkin, (int) s.skin);
        auto picture = render (e);
        ASSERT_EQ (picture.getBounds(), e.getLocalBounds());

        for (const auto& earlier : pictures)
            EXPECT_GT (differingShare (picture, earlier), 0.2);
        pictures.push_back (picture);

        if (folder != nullptr)
        {
            const auto file = juce::File (folder).getChildFile (s.file);
            file.deleteFile();
            juce::FileOutputStream out (file);
            ASSERT_TRUE (out.openedOk()) << file.getFullPathName();
            ASSERT_TRUE (juce::PNGImageFormat().writeImageToStream (picture, out));
        }
    }
}
