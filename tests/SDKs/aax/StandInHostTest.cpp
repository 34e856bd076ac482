// The stand-in host's own rules of life: an object its factory made for a caller ends its life at
// the caller's last release, and no object may be released more often than it was referenced.

#include "AaxTestSupport.h"

using namespace standin;

TEST (StandInHostDeathTest, CallAfterTheLastReleaseStopsTheTest)
{
    HostContext context;
    void* made = nullptr;
    ASSERT_EQ (context.CreateComponent (AAXCompID_AAXPropertyMap, nullptr, IID_IAAXPropertyMapV1, &made), ACF_OK);
    auto* properties = static_cast<AAX_IACFPropertyMap*> (made);
    EXPECT_EQ (properties->AddProperty (13, 1), AAX_SUCCESS);
    EXPECT_EQ (properties->Release(), 0u);
    ASSERT_EQ (context.propertyMaps.size(), 1u);
    EXPECT_TRUE (context.propertyMaps[0]->isPoisoned());
    EXPECT_EQ (context.propertyMaps[0]->values.at (13), 1); // what it recorded stays readable
    // (the undefined-behaviour sanitizer's check of the table pointer may stop the call first)
    EXPECT_DEATH (properties->AddProperty (14, 1), "slot 4 of PropertyMap called after its last release|invalid vptr");
    EXPECT_DEATH (properties->AddRef(), "slot 1 of PropertyMap called after its last release|invalid vptr");
}

TEST (StandInHostDeathTest, ReleaseWithoutAReferenceStopsTheTest)
{
    CallLog log;
    HostViewContainer view (log);
    HostController controller (log);
    EXPECT_DEATH (view.unknown()->Release(), "View released more often than it was referenced");
    EXPECT_DEATH (controller.unknown()->Release(), "Controller released more often than it was referenced");
}

// Objects the host keeps for itself (the controller, the view, the context) stay usable when the
// plug-in has released all it held.
TEST (StandInHost, ObjectsTheHostKeepsOutliveTheirCountReachingZero)
{
    CallLog log;
    HostController controller (log);
    void* transport = nullptr;
    ASSERT_EQ (controller.QueryInterface (IID_IAAXTransportV1, &transport), ACF_OK);
    EXPECT_EQ (static_cast<AAX_IACFTransport*> (transport)->Release(), 0u);
    double tempo = 0.0;
    EXPECT_EQ (static_cast<AAX_IACFTransport*> (transport)->GetCurrentTempo (&tempo), AAX_SUCCESS);
    EXPECT_EQ (tempo, 120.0);
    EXPECT_FALSE (controller.isPoisoned());
}
