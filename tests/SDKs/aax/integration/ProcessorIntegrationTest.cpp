// The host-binding library with the processor's own host parameters: an effect-parameters object
// built from any juce::AudioProcessor's host parameters (plus the master bypass), driven by the
// stand-in host. Run against KRVAudioProcessor and against a small processor with every kind of
// framework parameter.

#include "PluginProcessor.h"
#include "StandInHost.h"
#include "TestPlugIn.h"

#include "AAX_CEffectParameters.h"
#include "AAX_CLinearTaperDelegate.h"
#include "AAX_CNumberDisplayDelegate.h"
#include "AAX_CParameter.h"
#include "VK_Shared_Lib/parameters/VK_ProcessorParameterBase.h"

#include <gtest/gtest.h>
#include "support/BareProcessor.h"
#include <juce_audio_processors/juce_audio_processors.h>

#include <functional>
#include <map>
#include <memory>
#include <set>

using namespace standin;

namespace
{
constexpr size_t kMaxIdentifierLength = 31; // what the library keeps of an identifier

// The identifier the host sees is the parameter ID for a hosted parameter. Any other parameter
// gets its index as decimal text, so each identifier stays non-empty and distinct by position.
std::string hostIdentifier (juce::AudioProcessorParameter& parameter)
{
    if (auto* hosted = dynamic_cast<juce::HostedAudioProcessorParameter*> (&parameter))
        return hosted->getParameterID().toStdString();
    return std::to_string (parameter.getParameterIndex());
}

/** The effect-parameters object the plug-in layer builds over a processor's host parameters. */
class ProcessorEffectParameters : public AAX_CEffectParameters
{
public:
    // Only a reference is held, so the processor must outlive this object. TearDown releases the
    // effect before it resets the processor.
    explicit ProcessorEffectParameters (juce::AudioProcessor& p) : processor (p) {}

    AAX_Result EffectInit() override
    {
        // Packet fields are numbered in registration order, and the bypass takes the next one.
        // With five processor parameters they get fields 0 to 4 and the bypass gets 5.
        AAX_CFieldIndex field = 0;
        for (auto* parameter : processor.getParameters())
        {
            // Each parameter is exposed as a float in 0..1 with a linear taper, so the host's
            // normalised value is the processor's normalised value. Names are taken up to 64
            // characters.
            auto* aaxParameter = new AAX_CParameter<float> (hostIdentifier (*parameter).c_str(), AAX_CString (parameter->getName (64).toRawUTF8()),
                                                            parameter->getDefaultValue(), AAX_CLinearTaperDelegate<float, 0> (0.0f, 1.0f),
                                                            AAX_CNumberDisplayDelegate<float, 3u, 0u>(), parameter->isAutomatable());
            // A step count below 1 is raised to 1 before it reaches the library.
            aaxParameter->SetNumberOfSteps (static_cast<uint32_t> (std::max (1, parameter->getNumSteps())));
            aaxParameter->SetType (parameter->isDiscrete() ? AAX_eParameterType_Discrete : AAX_eParameterType_Continuous);
            // The map is keyed by the identifier the library kept, which may be cut to 31
            // characters. Lookups then match the identifiers the host passes back.
            bridged[aaxParameter->Identifier()] = parameter;
            const std::string id = aaxParameter->Identifier();
            mParameterManager.AddParameter (aaxParameter);
            mPacketDispatcher.RegisterPacket (id.c_str(), field++);
        }

        // The bypass is registered last and never entered in bridged, so it has no processor
        // counterpart. Its parameter index is therefore one past the processor's last parameter.
        auto* bypass = new AAX_CParameter<float> (cDefaultMasterBypassID, AAX_CString ("Master Bypass"), 0.0f,
                                                  AAX_CLinearTaperDelegate<float, 0> (0.0f, 1.0f), AAX_CNumberDisplayDelegate<float, 3u, 0u>(), true);
        bypass->SetNumberOfSteps (2);
        bypass->SetType (AAX_eParameterType_Discrete);
        mParameterManager.AddParameter (bypass);
        mPacketDispatcher.RegisterPacket (cDefaultMasterBypassID, field);
        return AAX_SUCCESS;
    }

    /** The host's confirmation of a value also reaches the processor's parameter. */
    AAX_Result UpdateParameterNormalizedValue (AAX_CParamID id, double value, AAX_EUpdateSource source) override
    {
        // The base class applies the value first. Only on success is the stored value read back
        // and pushed to the processor, so the processor gets what the library kept rather than the
        // raw request. Identifiers missing from bridged, such as the bypass, stop at the base
        // class.
        const AAX_Result result = AAX_CEffectParameters::UpdateParameterNormalizedValue (id, value, source);
        const auto found = bridged.find (id);
        if (result == AAX_SUCCESS && found != bridged.end())
        {
            double stored = 0.0;
            GetParameterNormalizedValue (id, &stored);
            // The value is set and then announced to listeners with the same number, so both sides
            // agree on one float.
            found->second->setValue (static_cast<float> (stored));
            found->second->sendValueChangedMessageToListeners (static_cast<float> (stored));
        }
        return result;
    }

    juce::AudioProcessor& processor;
    // Not owned: the pointers belong to the processor's parameter list.
    std::map<std::string, juce::AudioProcessorParameter*> bridged;
};

/** A small processor with every kind of framework parameter, one identifier at the 31-character limit. */
class SampleProcessor : public krvtest::BareProcessor
{
public:
    SampleProcessor()
    {
        addParameter (new juce::AudioParameterFloat (juce::ParameterID { "Cutoff", 1 }, "Cutoff", juce::NormalisableRange<float> (20.0f, 20000.0f, 0.0f, 0.3f), 1000.0f));
        // "FilterFrequencyEnvReleaseTimeXY" is exactly 31 characters, so the cut keeps it whole.
        addParameter (new juce::AudioParameterFloat (juce::ParameterID { "FilterFrequencyEnvReleaseTimeXY", 1 }, "Release", juce::NormalisableRange<float> (0.0f, 10.0f, 0.01f), 1.0f));
        addParameter (new juce::AudioParameterInt (juce::ParameterID { "Voices", 1 }, "Voices", 1, 16, 8));
        addParameter (new juce::AudioParameterBool (juce::ParameterID { "Hold", 1 }, "Hold", false));
        addParameter (new juce::AudioParameterChoice (juce::ParameterID { "Mode", 1 }, "Mode", juce::StringArray { "Poly", "Legato", "Mono" }, 0));
    }

    const juce::String getName() const override { return "Sample"; }
    bool acceptsMidi() const override { return true; }
};

struct ProcessorCase
{
    const char* name;
    std::function<std::unique_ptr<juce::AudioProcessor>()> create;
};

// Lets the test framework print a case by its name.
void PrintTo (const ProcessorCase& c, std::ostream* os) { *os << c.name; }

/** The processor's effect parameters, initialised on the stand-in controller. */
class ProcessorOnHost : public ::testing::TestWithParam<ProcessorCase>
{
protected:
    void SetUp() override
    {
        processor = GetParam().create();
        effect = new ProcessorEffectParameters (*processor);
        // The fixture holds its own reference, so TearDown's Release returning 0 shows that
        // nothing else still holds the effect.
        effect->AddRef();
        controller.plugIn = effect;
        ASSERT_EQ (effect->Initialize (controller.unknown()), AAX_SUCCESS);
    }

    void TearDown() override
    {
        // The order matters. The effect is uninitialised, detached from the controller and
        // released, and only then is the processor it references destroyed. The controller's count
        // of 0 shows the effect gave back every reference it took.
        effect->Uninitialize();
        controller.plugIn = nullptr;
        EXPECT_EQ (effect->Release(), 0u);
        EXPECT_EQ (controller.refCount(), 0);
        processor.reset();
    }

    std::vector<std::string> identifiers() const
    {
        std::vector<std::string> ids;
        for (auto* parameter : processor->getParameters())
            ids.push_back (hostIdentifier (*parameter));
        return ids;
    }

    // Identifiers longer than 31 characters are cut to what the library keeps, and shorter ones
    // pass unchanged.
    static std::string cut (const std::string& id) { return id.substr (0, kMaxIdentifierLength); }

    double aaxValue (const std::string& id) const
    {
        double value = -1.0;
        EXPECT_EQ (effect->GetParameterNormalizedValue (id.c_str(), &value), AAX_SUCCESS) << id;
        return value;
    }

    /** The processor's parameter shows the value it was given (compared by its own text, which
        follows whatever rounding the parameter applies). */
    static void expectProcessorShows (juce::AudioProcessorParameter& parameter, float value, const std::string& id)
    {
        // Comparing the text absorbs rounding by discrete parameters. The numeric check allows
        // half a step: Voices (16 steps) gets 0.5/15 ≈ 0.033, a bool gets 0.5, and finely stepped
        // parameters fall to the 1e-4 floor.
        EXPECT_EQ (parameter.getText (parameter.getValue(), 64), parameter.getText (value, 64)) << id;
        const int steps = parameter.getNumSteps();
        const float halfStep = steps > 1 ? 0.5f / float (steps - 1) : 0.5f;
        EXPECT_NEAR (parameter.getValue(), value, std::max (halfStep, 1.0e-4f) + 1.0e-6f) << id;
    }

    /** A value pattern over the parameters, different for each seed. */
    static double pattern (size_t index, int seed) { return double ((index * 37 + size_t (seed) * 11) % 101) / 100.0; }

    void setAllThroughTheHost (int seed)
    {
        const auto ids = identifiers();
        for (size_t i = 0; i < ids.size(); ++i)
            ASSERT_EQ (effect->SetParameterNormalizedValue (cut (ids[i]).c_str(), pattern (i, seed)), AAX_SUCCESS) << ids[i];
    }

    void expectAll (int seed)
    {
        const auto ids = identifiers();
        const auto& parameters = processor->getParameters();
        for (size_t i = 0; i < ids.size(); ++i)
        {
            const float expected = static_cast<float> (pattern (i, seed));
            // The host side must hold the pattern value exactly as a float. The processor side is
            // checked only for parameters that isLocked does not report.
            EXPECT_EQ (static_cast<float> (aaxValue (cut (ids[i]))), expected) << ids[i];
            if (! vantik::ProcessorParameterBase::isLocked (parameters[int (i)]))
                expectProcessorShows (*parameters[int (i)], expected, ids[i]);
        }
    }

    std::unique_ptr<juce::AudioProcessor> processor;
    CallLog log;
    // Members are initialised in declaration order, so log exists before the controller that takes
    // it.
    HostController controller { log };
    ProcessorEffectParameters* effect = nullptr;
};
} // namespace

TEST_P (ProcessorOnHost, IdentifiersStayDistinctAfterTheCut)
{
    const auto ids = identifiers();
    std::set<std::string> whole;
    std::set<std::string> cutIds;
    for (const auto& id : ids)
    {
        EXPECT_TRUE (whole.insert (id).second) << "duplicate identifier " << id;
        // insert reports false for a repeat, so each check catches a clash either in the full
        // identifiers or in the cut ones.
        EXPECT_TRUE (cutIds.insert (cut (id)).second) << id << " collides after the cut with another identifier";
        // A cut identifier equal to the bypass identifier would clash with the parameter added
        // after the processor's own.
        EXPECT_NE (cut (id), cDefaultMasterBypassID);
        EXPECT_FALSE (id.empty());
    }
}

TEST_P (ProcessorOnHost, OneHostParameterPerProcessorParameterPlusTheBypass)
{
    const auto ids = identifiers();
    int32_t count = 0;
    effect->GetNumberOfParameters (&count);
    // Processor parameters plus the single bypass.
    EXPECT_EQ (count, static_cast<int32_t> (ids.size()) + 1);

    AAX_CString bypass;
    effect->GetMasterBypassParameter (&bypass);
    EXPECT_STREQ (bypass.Get(), "MasterBypassID");
    AAX_CString bypassName;
    effect->GetParameterName ("MasterBypassID", &bypassName);
    EXPECT_STREQ (bypassName.Get(), "Master Bypass");

    const auto& parameters = processor->getParameters();
    for (size_t i = 0; i < ids.size(); ++i)
    {
        const std::string id = cut (ids[i]);
        int32_t index = -1;
        EXPECT_EQ (effect->GetParameterIndex (id.c_str(), &index), AAX_SUCCESS) << id;
        // Indices follow the processor's order because EffectInit adds the parameters in that
        // order.
        EXPECT_EQ (index, static_cast<int32_t> (i));
        AAX_CString name;
        effect->GetParameterName (id.c_str(), &name);
        EXPECT_EQ (juce::String (name.Get()), parameters[int (i)]->getName (64)) << id;
        double def = -1.0;
        EXPECT_EQ (effect->GetParameterDefaultNormalizedValue (id.c_str(), &def), AAX_SUCCESS);
        EXPECT_FLOAT_EQ (static_cast<float> (def), parameters[int (i)]->getDefaultValue()) << id;
        EXPECT_FLOAT_EQ (static_cast<float> (aaxValue (id)), parameters[int (i)]->getDefaultValue()) << id;
        AAX_EParameterType type = AAX_eParameterType_Continuous;
        effect->GetParameterType (id.c_str(), &type);
        EXPECT_EQ (type == AAX_eParameterType_Discrete, parameters[int (i)]->isDiscrete()) << id;
        AAX_CBoolean automatable = 0;
        effect->GetParameterIsAutomatable (id.c_str(), &automatable);
        EXPECT_EQ (automatable != 0, parameters[int (i)]->isAutomatable()) << id;
        // Each identifier must have been registered with the controller exactly once.
        EXPECT_EQ (controller.registered[id], 1) << id;
    }
}

TEST_P (ProcessorOnHost, SetTouchAutomateAndReadBackByIdentifier)
{
    const auto ids = identifiers();
    std::vector<double> before;
    for (const auto& id : ids)
        before.push_back (aaxValue (cut (id)));

    // Cleared so that only events from the next set are counted.
    controller.automation.clear();
    setAllThroughTheHost (1);
    expectAll (1);

    // Every value went to the host as a request between touch and release and came back confirmed;
    // a value that was already there has nothing to confirm.
    std::map<std::string, std::vector<std::string>> events;
    for (const auto& event : controller.automation)
        events[event.id].push_back (event.kind);
    for (size_t i = 0; i < ids.size(); ++i)
    {
        // A value still equal to its default before the set counts as unchanged.
        const bool changed = aaxValue (cut (ids[i])) != before[i];
        const auto expected = changed ? std::vector<std::string> { "touch", "request", "current", "release" }
                                      : std::vector<std::string> { "touch", "request", "release" };
        EXPECT_EQ (events[cut (ids[i])], expected) << ids[i];
    }

    // A gesture from the host's side: touch, automation playback, release.
    for (size_t i = 0; i < ids.size(); ++i)
    {
        const std::string id = cut (ids[i]);
        EXPECT_EQ (effect->TouchParameter (id.c_str()), AAX_SUCCESS);
        // Source 0 stands for a host-side update. It goes through the override, so the processor
        // is updated too.
        EXPECT_EQ (effect->UpdateParameterNormalizedValue (id.c_str(), pattern (i, 2), 0), AAX_SUCCESS);
        EXPECT_EQ (effect->ReleaseParameter (id.c_str()), AAX_SUCCESS);
    }
    expectAll (2);

    // Coefficients: every packet once, then only what changed.
    controller.packets.clear();
    // The first generation sends one packet per registered field, the processor parameters plus
    // the bypass. A second generation sends nothing because nothing changed.
    effect->GenerateCoefficients();
    EXPECT_EQ (controller.packets.size(), ids.size() + 1);
    controller.packets.clear();
    effect->GenerateCoefficients();
    EXPECT_TRUE (controller.packets.empty());
    if (! ids.empty())
    {
        // The first parameter moves from pattern(0, 2) = 0.22 to pattern(0, 3) = 0.33, so exactly
        // one packet follows.
        effect->SetParameterNormalizedValue (cut (ids[0]).c_str(), pattern (0, 3));
        effect->GenerateCoefficients();
        EXPECT_EQ (controller.packets.size(), 1u);
    }

    // The bypass is a parameter of the host binding alone.
    EXPECT_EQ (effect->SetParameterNormalizedValue ("MasterBypassID", 1.0), AAX_SUCCESS);
    EXPECT_EQ (aaxValue ("MasterBypassID"), 1.0);
    // An identifier that was never registered is rejected with the invalid-identifier result.
    EXPECT_EQ (effect->SetParameterNormalizedValue ("NoSuchParameter", 1.0), AAX_ERROR_INVALID_PARAMETER_ID);
}

TEST_P (ProcessorOnHost, ControlsChunkRoundTripRestoresEveryValue)
{
    const auto ids = identifiers();
    setAllThroughTheHost (4);
    // The bypass is set before saving to show that the chunk leaves it out.
    effect->SetParameterNormalizedValue ("MasterBypassID", 1.0);

    uint32_t size = 0;
    ASSERT_EQ (effect->GetChunkSize (cControlsStateChunkID, &size), AAX_SUCCESS);
    ChunkRecord saved (size);
    saved.get()->fChunkID = cControlsStateChunkID;
    ASSERT_EQ (effect->GetChunk (cControlsStateChunkID, saved.get()), AAX_SUCCESS);

    AAX_CChunkDataParser parser;
    ASSERT_TRUE (parser.LoadChunk (saved.get()));
    // One item per processor parameter; the bypass is not in the chunk.
    EXPECT_EQ (parser.Items().size(), ids.size()); // every parameter but the bypass

    AAX_CBoolean equal = 0;
    effect->CompareActiveChunk (saved.get(), &equal);
    EXPECT_EQ (equal, 1);

    setAllThroughTheHost (5);
    effect->SetParameterNormalizedValue ("MasterBypassID", 0.0);
    // Seeds 4 and 5 differ by 11 modulo 101, never 0, so every value changes. A processor without
    // parameters would still compare equal.
    if (! ids.empty())
    {
        effect->CompareActiveChunk (saved.get(), &equal);
        EXPECT_EQ (equal, 0);
    }

    ASSERT_EQ (effect->SetChunk (cControlsStateChunkID, saved.get()), AAX_SUCCESS);
    expectAll (4);
    // The bypass keeps the 0.0 set just before the restore.
    EXPECT_EQ (aaxValue ("MasterBypassID"), 0.0); // not part of the chunk
    effect->CompareActiveChunk (saved.get(), &equal);
    EXPECT_EQ (equal, 1);
}

// Each instantiation is named after its case, for example ProcessorOnHost/...SampleProcessor.
INSTANTIATE_TEST_SUITE_P (Processors, ProcessorOnHost,
                          ::testing::Values (ProcessorCase { "KRVAudioProcessor", [] { return std::unique_ptr<juce::AudioProcessor> (new KRVAudioProcessor()); } },
                                             ProcessorCase { "SampleProcessor", [] { return std::unique_ptr<juce::AudioProcessor> (new SampleProcessor()); } }),
                          [] (const ::testing::TestParamInfo<ProcessorCase>& processorCase) { return std::string (processorCase.param.name); });
