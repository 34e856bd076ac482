// Parameter texts under a locale with a decimal comma, as a host may set it from the user's
// environment: every text reads and writes numbers with a decimal point all the same.

#include "Paths.h"
#include "PluginProcessor.h"
#include "VK_Shared_Lib/dsp/TimeUnit.h"

#include <gtest/gtest.h>
#include <clocale>
#include <cstdlib>
#include <cstring>
#include <locale>
#include <map>
#include <thread>

#if defined(__SANITIZE_ADDRESS__)
 #include <sanitizer/lsan_interface.h>
#endif

namespace
{
/** Makes a decimal-comma locale the process's locale (C and C++) for its life. The build makes
    "de_DE.UTF-8" in its own folder (KRV_TEST_LOCALE_DIR), so no system locale is needed. */
class DecimalCommaLocale
{
public:
    DecimalCommaLocale()
    {
        if (std::strlen (KRV_TEST_LOCALE_DIR) > 0 && std::getenv ("LOCPATH") == nullptr)
        {
            ::setenv ("LOCPATH", KRV_TEST_LOCALE_DIR, 1);
            setLocPath = true;
        }

        for (const auto* name : { "de_DE.UTF-8", "de_DE.utf8", "de_DE", "fr_FR.UTF-8", "fr_FR.utf8", "nl_NL.UTF-8", "ru_RU.UTF-8" })
        {
            try
            {
               #if defined(__SANITIZE_ADDRESS__)
                // The C library keeps the search list it builds from LOCPATH for good.
                const struct LeaksIgnored { LeaksIgnored() { __lsan_disable(); } ~LeaksIgnored() { __lsan_enable(); } } ignored;
               #endif
                const std::locale chosen (name);
                previous = std::locale::global (chosen);
                active = true;

                if (std::localeconv()->decimal_point[0] == ',')
                {
                    localeName = name;
                    return;
                }

                std::locale::global (previous);
                active = false;
            }
            catch (const std::runtime_error&)
            {
            }
        }
    }

    ~DecimalCommaLocale()
    {
       #if defined(__SANITIZE_ADDRESS__)
        const struct LeaksIgnored { LeaksIgnored() { __lsan_disable(); } ~LeaksIgnored() { __lsan_enable(); } } ignored;
       #endif
        if (active)
            std::locale::global (previous);
        if (setLocPath)
            ::unsetenv ("LOCPATH");
    }

    bool isActive() const { return active; }
    std::string name() const { return localeName; }

private:
    std::locale previous;
    bool active = false, setLocPath = false;
    std::string localeName;
};

constexpr float probes[] { 0.0f, 0.013f, 0.25f, 0.5f, 0.7731f, 1.0f };

/** Every parameter's text at the probe values, and what each of those texts reads back as. */
std::map<std::string, std::pair<juce::String, float>> textsOf (KRVAudioProcessor& p)
{
    std::map<std::string, std::pair<juce::String, float>> texts;

    for (auto* parameter : static_cast<juce::AudioProcessor&> (p).getParameters())
    {
        auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (parameter);
        if (ranged == nullptr)
            continue;

        for (size_t i = 0; i < std::size (probes); ++i)
        {
            const auto text = ranged->getText (probes[i], 1024);
            texts[ranged->getParameterID().toStdString() + " at probe " + std::to_string (i)] = { text, ranged->getValueForText (text) };
        }
    }

    return texts;
}

void renderOneBlock (KRVAudioProcessor& p)
{
    std::thread audio ([&] {
        juce::AudioBuffer<float> buffer (2, 64);
        juce::MidiBuffer midi;
        p.processBlock (buffer, midi);
    });
    audio.join();
}

struct ParameterTextLocale : ::testing::Test
{
    void TearDown() override { Paths::getPluginPropertiesFile().deleteFile(); }
};
} // namespace

TEST_F (ParameterTextLocale, EveryTextReadsAndWritesTheSameUnderADecimalCommaLocale)
{
    KRVAudioProcessor p;
    p.setPlayConfigDetails (0, 2, 48000.0, 64);
    p.prepareToPlay (48000.0, 64);

    // Both settings of the three sync switches: the time texts change with them.
    for (const float sync : { 0.0f, 1.0f })
    {
        SCOPED_TRACE (sync != 0.0f ? "synced" : "free");
        for (const auto* id : { "XModSync", "DelaySync", "GlobalLfoSync" })
            p.getValueTreeState().getParameter (id)->setValueNotifyingHost (sync);
        renderOneBlock (p);

        const auto plain = textsOf (p);

        std::map<std::string, std::pair<juce::String, float>> underComma;
        {
            const DecimalCommaLocale comma;
            if (! comma.isActive())
                GTEST_SKIP() << "no locale with a decimal comma could be made or found (the build makes de_DE.UTF-8 with "
                                "localedef from Debian's \"locales\"; tools/krv installs it)";
            underComma = textsOf (p);
        }

        ASSERT_EQ (plain.size(), underComma.size());
        int differences = 0;
        for (const auto& [key, expected] : plain)
        {
            const auto& seen = underComma.at (key);
            if (seen.first != expected.first || seen.second != expected.second)
            {
                ADD_FAILURE() << key << ": \"" << expected.first << "\" reads " << expected.second << ", under the comma locale \""
                              << seen.first << "\" reads " << seen.second;
                if (++differences > 20)
                    break;
            }
        }
    }
}

TEST_F (ParameterTextLocale, TimesAndBeatCountsTypedWithADecimalPoint)
{
    KRVAudioProcessor p;
    auto* attack = p.getValueTreeState().getParameter ("VcaAttackEnvAttack");
    ASSERT_NE (attack, nullptr);

    const DecimalCommaLocale comma;
    if (! comma.isActive())
        GTEST_SKIP() << "no locale with a decimal comma could be made or found";

    // At 120 beats per minute one beat lasts half a second.
    const auto oneBeat = attack->convertTo0to1 (1.0f);
    EXPECT_EQ (attack->getText (oneBeat, 1024), "0.50000 S");
    EXPECT_NEAR (attack->convertFrom0to1 (attack->getValueForText ("0.5")), 1.0f, 1.0e-4f);
    EXPECT_NEAR (attack->convertFrom0to1 (attack->getValueForText ("0.25 s")), 0.5f, 1.0e-4f);

    struct Case
    {
        const char* text;
        double beats;
    };
    for (const auto& c : { Case { "1.5", 1.5 }, Case { "0.25", 0.25 }, Case { "1 1/2", 1.5 }, Case { "3/4", 0.75 } })
    {
        bool ok = true;
        EXPECT_DOUBLE_EQ (vantik::ryn::mppi::TimeUnit::scan_beats (c.text, ok), c.beats) << c.text;
        EXPECT_TRUE (ok) << c.text;
    }
}
