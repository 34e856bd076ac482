// krv_artwork: renders the editor's artwork.
//   krv_artwork --fonts FOLDER --archive-images OUTFOLDER   every image (and file) of the resource archive
//   krv_artwork --fonts FOLDER --built-in OUTFOLDER         the images built into the plug-in
// Writes PNG files under their names (folders included) and a manifest "artwork.txt" of
// "name<TAB>frames<TAB>frame width<TAB>frame height" lines.

#include "Artwork.h"

#include <juce_events/juce_events.h>

#include <iostream>

namespace
{
// Renders each entry, writes it as a PNG under its name inside folder (creating subfolders such as
// "Backgrounds/Dark") and adds one manifest line for it. It stops at the first image it cannot
// write, so no manifest is written in that case.
bool writeAll (const std::vector<krv::artwork::ArtImage>& arts, const juce::File& folder, bool withFiles)
{
    juce::String manifest;
    for (auto& art : arts)
    {
        const auto image = krv::artwork::render (art);
        const auto file = folder.getChildFile (art.name);
        file.getParentDirectory().createDirectory();
        // FileOutputStream writes at the end of an existing file, so any old file is removed
        // first.
        file.deleteFile();
        juce::FileOutputStream out (file);
        if (! out.openedOk() || ! juce::PNGImageFormat().writeImageToStream (image, out))
        {
            std::cerr << "krv_artwork: cannot write " << file.getFullPathName() << "\n";
            return false;
        }
        manifest << art.name << "\t" << art.frameCount << "\t" << art.frameWidth << "\t" << art.frameHeight << "\n";
    }

    // Each archive file receives the same cog SVG text.
    if (withFiles)
        for (auto& name : krv::artwork::getArchiveFiles())
            if (! folder.getChildFile (name).replaceWithText (krv::artwork::renderCogSvg()))
                return false;

    // The manifest is written last, only after every image has succeeded.
    return folder.getChildFile ("artwork.txt").replaceWithText (manifest);
}
}

int main (int argc, char** argv)
{
    juce::ScopedJuceInitialiser_GUI gui;
    juce::File fonts, archiveFolder, builtInFolder;
    // Options are read in pairs. Unknown options are skipped, and a final option with no value is
    // ignored. Paths are resolved against the working directory.
    for (int i = 1; i + 1 < argc; i += 2)
    {
        const juce::String option (argv[i]);
        const auto value = juce::File::getCurrentWorkingDirectory().getChildFile (argv[i + 1]);
        if (option == "--fonts") fonts = value;
        else if (option == "--archive-images") archiveFolder = value;
        else if (option == "--built-in") builtInFolder = value;
    }

    // At least one output folder is required (exit code 2). --fonts may be left out, in which case
    // setFontFolder receives an empty File.
    if (archiveFolder == juce::File() && builtInFolder == juce::File())
    {
        std::cerr << "usage: krv_artwork --fonts FOLDER (--archive-images FOLDER | --built-in FOLDER)\n";
        return 2;
    }

    // Fonts are set before any render, since the lettering is drawn during rendering.
    krv::artwork::setFontFolder (fonts);

    // Both outputs may be asked for in one run: the archive is written first, and either failure
    // exits with 1.
    if (archiveFolder != juce::File())
    {
        archiveFolder.createDirectory();
        if (! writeAll (krv::artwork::getArchiveImages(), archiveFolder, true))
            return 1;
    }
    if (builtInFolder != juce::File())
    {
        builtInFolder.createDirectory();
        if (! writeAll (krv::artwork::getBuiltInImages(), builtInFolder, false))
            return 1;
    }
    return 0;
}
