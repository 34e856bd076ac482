// A small LV2 host that draws with plain Xlib, as such hosts do: it loads the plug-in binary of an LV2
// bundle, instantiates the plug-in and its X11 editor inside a top-level window of its own, shows it
// for a moment, then closes the editor and the plug-in. It installs no X error handler of its own:
// Xlib's default one ends the process on any X error, so an error that the editor's window causes on
// a display ends this host as it would end a real one (exit status 1, "X Error of failed request").
// Run it on a fresh X server with no window manager (xvfb-run) to see what the editor needs of the
// display. Prints one line and exits 0 when the editor was shown inside its window and closed.
// usage: krv_plain_xlib_lv2_host BUNDLE_DIR

#include <lv2/buf-size/buf-size.h>
#include <lv2/core/lv2.h>
#include <lv2/instance-access/instance-access.h>
#include <lv2/options/options.h>
#include <lv2/atom/atom.h>
#include <lv2/ui/ui.h>
#include <lv2/urid/urid.h>

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <dirent.h>
#include <dlfcn.h>
#include <time.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <map>
#include <string>

namespace
{
int fail (const std::string& what)
{
    std::fprintf (stderr, "plain Xlib LV2 host: %s\n", what.c_str());
    return 2;
}

/** The URID map the plug-in and its editor share. */
struct UridMap
{
    static LV2_URID map (LV2_URID_Map_Handle handle, const char* uri)
    {
        auto& ids = static_cast<UridMap*> (handle)->ids;
        const auto [it, added] = ids.emplace (uri, (LV2_URID) ids.size() + 1);
        return it->second;
    }

    std::map<std::string, LV2_URID> ids;
    LV2_URID_Map feature { this, map };
};

/** The host's side of the editor's resize requests: remembers the last size asked for. */
struct ResizeRequests
{
    static int resize (LV2UI_Feature_Handle handle, int width, int height)
    {
        auto& self = *static_cast<ResizeRequests*> (handle);
        self.width = width;
        self.height = height;
        return 0;
    }

    int width = 0, height = 0;
    LV2UI_Resize feature { this, resize };
};

std::string findBinary (const std::string& bundle)
{
    std::string found;
    if (auto* dir = opendir (bundle.c_str()))
    {
        while (auto* entry = readdir (dir))
        {
            const std::string name = entry->d_name;
            if (name.size() > 3 && name.compare (name.size() - 3, 3, ".so") == 0)
                found = bundle + "/" + name;
        }
        closedir (dir);
    }
    return found;
}

void sleepMs (long ms)
{
    timespec t { ms / 1000, (ms % 1000) * 1000000L };
    nanosleep (&t, nullptr);
}

bool isViewableChildOf (Display* display, Window child, Window parent)
{
    Window root = 0, childParent = 0, *children = nullptr;
    unsigned int count = 0;
    if (XQueryTree (display, child, &root, &childParent, &children, &count) == 0)
        return false;
    if (children != nullptr)
        XFree (children);

    XWindowAttributes attributes {};
    return childParent == parent && XGetWindowAttributes (display, child, &attributes) != 0
           && attributes.map_state == IsViewable;
}
} // namespace

int main (int argc, char** argv)
{
    if (argc != 2)
        return fail ("usage: krv_plain_xlib_lv2_host BUNDLE_DIR");

    const std::string bundle = argv[1];
    const auto binary = findBinary (bundle);
    if (binary.empty())
        return fail ("no plug-in binary in " + bundle);

    auto* display = XOpenDisplay (nullptr);
    if (display == nullptr)
        return fail ("cannot open the display");

    auto* library = dlopen (binary.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (library == nullptr)
        return fail (std::string ("cannot load the plug-in: ") + dlerror());

    const auto pluginEntry = reinterpret_cast<LV2_Descriptor_Function> (dlsym (library, "lv2_descriptor"));
    const auto uiEntry = reinterpret_cast<LV2UI_DescriptorFunction> (dlsym (library, "lv2ui_descriptor"));
    if (pluginEntry == nullptr || uiEntry == nullptr)
        return fail ("the binary lacks lv2_descriptor or lv2ui_descriptor");

    const auto* plugin = pluginEntry (0);
    const auto* ui = uiEntry (0);
    if (plugin == nullptr || ui == nullptr)
        return fail ("the binary describes no plug-in or no editor");

    // The plug-in: the features JUCE's LV2 wrapper requires (URID map, bounded block length, options
    // with the maximum block length).
    UridMap urids;
    int32_t maxBlockLength = 512;
    const LV2_Options_Option options[] = {
        { LV2_OPTIONS_INSTANCE, 0, UridMap::map (&urids, LV2_BUF_SIZE__maxBlockLength), sizeof (int32_t),
          UridMap::map (&urids, LV2_ATOM__Int), &maxBlockLength },
        { LV2_OPTIONS_INSTANCE, 0, 0, 0, 0, nullptr },
    };
    const LV2_Feature mapFeature { LV2_URID__map, &urids.feature };
    const LV2_Feature boundedFeature { LV2_BUF_SIZE__boundedBlockLength, nullptr };
    const LV2_Feature optionsFeature { LV2_OPTIONS__options, const_cast<LV2_Options_Option*> (options) };
    const LV2_Feature* pluginFeatures[] = { &mapFeature, &boundedFeature, &optionsFeature, nullptr };

    const auto bundlePath = bundle + "/";
    auto* instance = plugin->instantiate (plugin, 48000.0, bundlePath.c_str(), pluginFeatures);
    if (instance == nullptr)
        return fail ("the plug-in did not instantiate");

    // The host's window, on a display where no window manager has run.
    const auto screen = DefaultScreen (display);
    const auto window = XCreateSimpleWindow (display, RootWindow (display, screen), 0, 0, 1400, 1000, 0,
                                             BlackPixel (display, screen), BlackPixel (display, screen));
    XStoreName (display, window, "plain Xlib LV2 host");
    XMapWindow (display, window);
    XSync (display, False);

    // The editor inside it.
    ResizeRequests resizes;
    const LV2_Feature instanceFeature { LV2_INSTANCE_ACCESS_URI, instance };
    const LV2_Feature parentFeature { LV2_UI__parent, reinterpret_cast<void*> (window) };
    const LV2_Feature resizeFeature { LV2_UI__resize, &resizes.feature };
    const LV2_Feature* uiFeatures[] = { &mapFeature, &instanceFeature, &parentFeature, &resizeFeature, nullptr };

    LV2UI_Widget widget = nullptr;
    auto* editor = ui->instantiate (ui, plugin->URI, bundlePath.c_str(), [] (LV2UI_Controller, uint32_t, uint32_t, uint32_t, const void*) {},
                                    nullptr, &widget, uiFeatures);
    if (editor == nullptr || widget == nullptr)
        return fail ("the editor did not instantiate");

    const auto* idle = static_cast<const LV2UI_Idle_Interface*> (ui->extension_data != nullptr ? ui->extension_data (LV2_UI__idleInterface)
                                                                                              : nullptr);
    auto runFor = [&] (int ms, bool editorLives)
    {
        for (int elapsed = 0; elapsed < ms; elapsed += 10)
        {
            while (XPending (display) > 0)
            {
                XEvent event;
                XNextEvent (display, &event);
            }
            if (idle != nullptr && editorLives)
                idle->idle (editor);
            sleepMs (10);
        }
    };

    runFor (500, true);
    const auto editorWindow = (Window) reinterpret_cast<uintptr_t> (widget);
    const bool shown = isViewableChildOf (display, editorWindow, window);
    XWindowAttributes attributes {};
    XGetWindowAttributes (display, editorWindow, &attributes);

    ui->cleanup (editor);
    runFor (100, false); // the editor is gone: its idle call no longer exists for it
    plugin->cleanup (instance);

    XDestroyWindow (display, window);
    XSync (display, False);
    XCloseDisplay (display);

    if (! shown)
        return fail ("the editor's window is not shown inside the host's window");

    std::printf ("plain Xlib LV2 host: editor shown at %d x %d (asked for %d x %d) and closed\n",
                 attributes.width, attributes.height, resizes.width, resizes.height);
    return 0;
}
