// Opening the editor as a host does: building it and painting it once at its stored size, with the
// resource archive the build packed. Reports the process's resident memory while the editor is open
// (mostly its decoded images) and after it closed and the image cache let go of unused images.

#include "PluginEditor.h"
#include "PluginProcessor.h"
#include "Paths.h"
#include "gui/ImageHandler.h"

#include <benchmark/benchmark.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <fstream>
#include <memory>
#include <unistd.h>

namespace
{
/** Resident memory of the process in megabytes (Linux). */
double residentMegabytes()
{
    std::ifstream statm ("/proc/self/statm");
    long pages = 0, resident = 0;
    statm >> pages >> resident;
    return (double) resident * (double) sysconf (_SC_PAGESIZE) / (1024.0 * 1024.0);
}

/** A message thread and every file location in a temporary folder, with the built archive installed. */
struct EditorEnvironment
{
    EditorEnvironment()
    {
        root.getFile().createDirectory();
        Paths::setRootForTesting (root.getFile());
        Paths::getResourceArchiveFile().getParentDirectory().createDirectory();
        juce::File (KRV_RESOURCE_ARCHIVE).copyFileTo (Paths::getResourceArchiveFile());
        ImageHandler::reopenShared();
    }

    ~EditorEnvironment() { root.getFile().deleteRecursively(); }

    juce::ScopedJuceInitialiser_GUI juce;
    juce::TemporaryFile root;
};

void BM_EditorOpen (benchmark::State& state)
{
    EditorEnvironment environment;
    if (! Paths::getResourceArchiveFile().existsAsFile())
    {
        state.SkipWithError ("no resource archive");
        return;
    }

    KRVAudioProcessor processor;
    double openMb = 0.0, before = residentMegabytes(), closedMb = 0.0;

    for (auto _ : state)
    {
        std::unique_ptr<juce::AudioProcessorEditor> editor (processor.createEditor());
        auto image = editor->createComponentSnapshot (editor->getLocalBounds());
        benchmark::DoNotOptimize (image);

        state.PauseTiming();
        ImageHandler::getShared().waitForInflaters(); // images requested but not painted are inflated too
        openMb = residentMegabytes() - before;
        editor.reset();
        image = {};
        juce::ImageCache::releaseUnusedImages();
        closedMb = residentMegabytes() - before;
        state.ResumeTiming();
    }

    state.counters["open_MB"] = openMb;
    state.counters["after_close_MB"] = closedMb;
}
BENCHMARK (BM_EditorOpen)->Unit (benchmark::kMillisecond)->Iterations (5);
} // namespace
