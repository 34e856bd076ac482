// The bundle's entry functions and checked results.

#include "AaxTestSupport.h"

#include "AAX_CheckedResult.h"
#include "AAX_Exception.h"
#include "CACFUnknown.h"

using namespace standin;

namespace
{
// Fixture for the entry-function tests. It builds on the hosted-test base and resets the shared
// description script around every test, so a result or throw flag set in one test cannot reach the
// next.
class EntryFunctions : public aaxtest::HostedTest
{
protected:
    void SetUp() override
    {
        HostedTest::SetUp();
        // The reset comes after the base set-up, so each test starts with a script that describes
        // the plug-in normally.
        descriptionScript() = DescriptionScript();
    }
    void TearDown() override
    {
        // The reset is repeated here as well as in SetUp, so tests outside this fixture that read
        // the shared script see the default even if a test here changed it.
        descriptionScript() = DescriptionScript();
        HostedTest::TearDown();
    }
};
} // namespace

// A successful registration hands back the collection the host created as the definition. The test
// then walks the effect and component descriptors the library filled in.
TEST_F (EntryFunctions, RegistrationDescribesTheInstrument)
{
    IACFPluginDefinition* definition = nullptr;
    ASSERT_EQ (AAXRegisterPlugin (context.unknown(), &definition), AAX_SUCCESS);
    ASSERT_NE (definition, nullptr);
    ASSERT_EQ (context.collections.size(), 1u);
    HostCollection& collection = *context.collections[0];
    // Both sides are compared as IACFUnknown pointers. The returned definition must be the
    // collection object itself, reached through its IACFPluginDefinition base, and not some other
    // object.
    EXPECT_EQ (static_cast<IACFUnknown*> (definition), static_cast<IACFUnknown*> (static_cast<IACFPluginDefinition*> (&collection)));
    EXPECT_EQ (collection.manufacturer, "Vantik");
    EXPECT_EQ (collection.packageNames, (std::vector<std::string> { "Korvalinde2" }));
    EXPECT_EQ (collection.packageVersion, 0x10000u);
    ASSERT_EQ (collection.effects.size(), 1u);
    EXPECT_EQ (collection.effects[0].first, "com.Vantik.Korvalinde2");

    // The second member of each effect pair is a handle that the host context resolves back to its
    // descriptor. A null here means the library registered something the host never made.
    HostEffectDescriptor* effect = context.findEffect (collection.effects[0].second);
    ASSERT_NE (effect, nullptr);
    EXPECT_EQ (effect->names, (std::vector<std::string> { "Korvalinde2" }));
    EXPECT_EQ (effect->categories, (std::vector<uint32_t> { 2048 }));
    // The two procs are the effect and GUI creation functions, which the whole-life test reads
    // back at index 0 and index 1.
    EXPECT_EQ (effect->procs.size(), 2u);
    ASSERT_EQ (effect->components.size(), 1u);
    HostComponentDescriptor* component = context.findComponent (effect->components[0]);
    ASSERT_NE (component, nullptr);
    EXPECT_EQ (component->midiNodes, (std::vector<std::string> { "Korvalinde2", "Korvalinde2 Out" }));
    EXPECT_EQ (component->registrations.size(), 1u);

    // Everything the library made through the host is released; the definition reference is the host's.
    EXPECT_EQ (collection.refCount(), 1);
    // This releases the host's one reference. The collection can reach zero only after this call,
    // and allReleased depends on that.
    definition->Release();
    std::string which;
    // allReleased writes the first object still alive into which, and streaming it makes a failure
    // name that object.
    EXPECT_TRUE (context.allReleased (&which, 3)) << which;
    EXPECT_TRUE (traces().empty());
}

// leaveOutOnNew makes the collection the host creates refuse the plug-in-definition interface. The
// library's checked result then throws, and AAXRegisterPlugin catches the exception and returns
// its code.
TEST_F (EntryFunctions, MissingDefinitionGivesNullObjectAfterTwoTraces)
{
    context.leaveOutOnNew (Kind::collection, IID_IACFPluginDefinition);
    // The out-pointer starts as a non-null value, so the null check below proves the entry clears
    // it on failure instead of leaving it unchanged.
    IACFPluginDefinition* definition = reinterpret_cast<IACFPluginDefinition*> (1);
    EXPECT_EQ (AAXRegisterPlugin (context.unknown(), &definition), AAX_ERROR_NULL_OBJECT);
    EXPECT_EQ (definition, nullptr);
    // The two traces come in order. The first is the checked result announcing the throw, and the
    // second is the catch inside AAXRegisterPlugin, each at its own priority.
    ASSERT_EQ (traces().size(), 2u);
    EXPECT_EQ (traces()[0].priority, 0x04000000);
    EXPECT_EQ (traces()[0].message, "AAX_CheckedResult - throwing AAX_ERROR_NULL_OBJECT (-20004)");
    EXPECT_EQ (traces()[1].priority, 0x08000000);
    EXPECT_EQ (traces()[1].message, "AAXRegisterPlugin exception caught: AAX_ERROR_NULL_OBJECT (-20004)");
    std::string which;
    EXPECT_TRUE (context.allReleased (&which, 3)) << which;
}

// -20700 has no name of its own, so both traces call it a plug-in defined error. The entry returns
// that same number unchanged.
TEST_F (EntryFunctions, FailedDescriptionReturnsItsResult)
{
    descriptionScript().result = -20700;
    IACFPluginDefinition* definition = nullptr;
    EXPECT_EQ (AAXRegisterPlugin (context.unknown(), &definition), -20700);
    ASSERT_EQ (traces().size(), 2u);
    EXPECT_EQ (traces()[0].message, "AAX_CheckedResult - throwing plug-in defined error (-20700)");
    EXPECT_EQ (traces()[1].message, "AAXRegisterPlugin exception caught: plug-in defined error (-20700)");
    std::string which;
    // allReleased is still checked on this failure path, because the half-built collection must
    // not outlive the failed registration.
    EXPECT_TRUE (context.allReleased (&which, 3)) << which; // the collection was destroyed
}

// Two calls share one definition pointer. A standard exception's message reaches the trace text,
// while any other thrown type is traced as "unknown", and both calls return the same
// unknown-exception code.
TEST_F (EntryFunctions, OtherExceptionsBecomeUnknownException)
{
    IACFPluginDefinition* definition = nullptr;
    descriptionScript().throwStandardException = true;
    EXPECT_EQ (AAXRegisterPlugin (context.unknown(), &definition), AAX_ERROR_UNKNOWN_EXCEPTION);
    descriptionScript().throwStandardException = false;
    descriptionScript().throwOther = true;
    EXPECT_EQ (AAXRegisterPlugin (context.unknown(), &definition), AAX_ERROR_UNKNOWN_EXCEPTION);
    // Only two traces cover both calls, so each of these paths traces once, unlike the
    // checked-result path above, which traces twice.
    ASSERT_EQ (traces().size(), 2u);
    EXPECT_EQ (traces()[0].message, "AAXRegisterPlugin exception caught: description failed");
    EXPECT_EQ (traces()[1].message, "AAXRegisterPlugin exception caught: unknown");
    EXPECT_EQ (traces()[1].priority, 0x08000000);
}

// A separate host whose factory query reports success but hands back null. The failure surfaces as
// a non-standard exception, so it is traced as "unknown" and traced only once.
TEST_F (EntryFunctions, FactoryWithoutInterfaceIsCaughtDuringRegistration)
{
    HostContext broken;
    broken.succeedWithNull (IID_IACFComponentFactory);
    IACFPluginDefinition* definition = nullptr;
    EXPECT_EQ (AAXRegisterPlugin (broken.unknown(), &definition), AAX_ERROR_UNKNOWN_EXCEPTION);
    ASSERT_EQ (traces().size(), 1u);
    EXPECT_EQ (traces()[0].message, "AAXRegisterPlugin exception caught: unknown");
    // A count of zero shows the library dropped every reference it took on the broken host, even
    // though registration failed.
    EXPECT_EQ (broken.refCount(), 0);
}

// When the factory is left out entirely, the result is the null-object code and not the
// unknown-exception code returned for a null factory.
TEST_F (EntryFunctions, HostWithoutFactoryFailsRegistration)
{
    HostContext bare;
    bare.leaveOut (IID_IACFComponentFactory);
    IACFPluginDefinition* definition = nullptr;
    EXPECT_EQ (AAXRegisterPlugin (bare.unknown(), &definition), AAX_ERROR_NULL_OBJECT);
    EXPECT_EQ (definition, nullptr);
}

TEST_F (EntryFunctions, ComponentsClassFactoryVersionAndUnload)
{
    // The out-pointer is seeded with a non-null value so the check below proves
    // AAXRegisterComponent writes null even though it reports success.
    IACFComponentDefinition* component = reinterpret_cast<IACFComponentDefinition*> (1);
    EXPECT_EQ (AAXRegisterComponent (context.unknown(), 0, &component), AAX_SUCCESS);
    EXPECT_EQ (component, nullptr);
    void* factory = reinterpret_cast<void*> (1);
    // Class-factory lookup is unimplemented, and it also clears its out-pointer.
    EXPECT_EQ (AAXGetClassFactory (context.unknown(), IID_IACFUnknown, IID_IACFComponentFactory, &factory), AAX_ERROR_UNIMPLEMENTED);
    EXPECT_EQ (factory, nullptr);
    uint64_t version = 0;
    EXPECT_EQ (AAXGetSDKVersion (&version), AAX_SUCCESS);
    EXPECT_EQ (version, 0x00000204013449EAull);
    // The upper 32 bits of the version are checked separately from the full value.
    EXPECT_EQ (version >> 32, 0x0204u);

    // AAXCanUnloadNow reports the count of live library objects. Taking a baseline first keeps the
    // test independent of objects that other code left alive.
    const AAX_Result idle = AAXCanUnloadNow (context.unknown());
    auto* effect = new TestEffectParameters();
    // Constructing one effect-parameters object raises the count by one before any AddRef.
    EXPECT_EQ (AAXCanUnloadNow (context.unknown()), idle + 1);
    // AddRef followed by Release brings the object's references from one to zero. The count
    // returning to the baseline shows the object was destroyed.
    effect->AddRef();
    effect->Release();
    EXPECT_EQ (AAXCanUnloadNow (context.unknown()), idle);
}

// This is a plain TEST and not the fixture, because it drives start-up and shut-down itself.
TEST (EntryFunctionsStartUp, SecondStartUpKeepsTheFirstHostAndShutDownIsSafe)
{
    EXPECT_EQ (AAXShutdown (nullptr), AAX_SUCCESS); // nothing started: nothing happens
    HostContext first;
    HostContext second;
    EXPECT_EQ (AAXStartup (first.unknown()), AAX_SUCCESS);
    // The second start-up also reports success, but it takes no reference on the second host's
    // services, as the zero count shows.
    EXPECT_EQ (AAXStartup (second.unknown()), AAX_SUCCESS);
    EXPECT_EQ (second.services.refCount(), 0);
    // The static trace goes to the services captured by the first start-up.
    AAX_CHostServices::Trace (AAX_eTracePriorityHost_Critical, "to the first");
    EXPECT_EQ (first.services.traces.size(), 1u);
    EXPECT_TRUE (second.services.traces.empty());
    // Shut-down releases the first host's services. After that, traces are dropped but still
    // report success, and the first host's list stays at one entry.
    EXPECT_EQ (AAXShutdown (nullptr), AAX_SUCCESS);
    EXPECT_EQ (first.services.refCount(), 0);
    EXPECT_EQ (AAX_CHostServices::Trace (AAX_eTracePriorityHost_Critical, "dropped"), AAX_SUCCESS);
    EXPECT_EQ (first.services.traces.size(), 1u);
}

TEST (EntryFunctionsStartUp, FactoryWithoutInterfaceEscapesStartUp)
{
    HostContext broken;
    broken.succeedWithNull (IID_IACFComponentFactory);
    // AAXStartup is called directly here, so the ACFRESULT thrown by the null factory escapes to
    // the test.
    EXPECT_THROW (AAXStartup (broken.unknown()), ACFRESULT); // the exported entry point turns it into 0x8000FFFF
    // The failed start-up leaves no services held, so the trace is dropped and still succeeds.
    EXPECT_EQ (AAX_CHostServices::Trace (AAX_eTracePriorityHost_Critical, "x"), AAX_SUCCESS);
}

TEST_F (EntryFunctions, CheckedResultThrowsAndTraces)
{
    AAX_CheckedResult result;
    // Assigning success must not throw.
    EXPECT_NO_THROW (result = AAX_SUCCESS);
    try
    {
        result = AAX_ERROR_INVALID_CHUNK_ID;
        // FAIL is reached only if the assignment above did not throw.
        FAIL() << "no exception";
    }
    catch (const AAX::Exception::ResultError& e)
    {
        EXPECT_EQ (e.Result(), AAX_ERROR_INVALID_CHUNK_ID);
        EXPECT_EQ (e.What(), "AAX_ERROR_INVALID_CHUNK_ID (-20007)");
    }
    // The failing code is kept as LastError, while the value read back stays success. The throwing
    // assignment does not store the error as the held result.
    EXPECT_EQ (result.LastError(), AAX_ERROR_INVALID_CHUNK_ID);
    EXPECT_EQ (static_cast<AAX_Result> (result), AAX_SUCCESS);
    ASSERT_EQ (traces().size(), 1u);
    EXPECT_EQ (traces()[0].message, "AAX_CheckedResult - throwing AAX_ERROR_INVALID_CHUNK_ID (-20007)");
    EXPECT_EQ (traces()[0].priority, 0x04000000);

    // An accepted result does not throw until ResetAcceptedResults empties the accepted list
    // again.
    result.AddAcceptedResult (AAX_ERROR_UNIMPLEMENTED);
    EXPECT_NO_THROW (result = AAX_ERROR_UNIMPLEMENTED);
    result.ResetAcceptedResults();
    EXPECT_THROW (result = AAX_ERROR_UNIMPLEMENTED, AAX::Exception::ResultError);
    // Constructing from a failing code throws too, not only assignment.
    EXPECT_THROW (AAX_CheckedResult (-1), AAX::Exception::ResultError);
}
