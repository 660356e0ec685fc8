/*
 * Checks that a factory creates objects by registered name, that the first creator registered
 * under a name stays in force, and that a name without a usable creator gives null. Each object
 * carries its creator's number, which tells the creators apart.
 */
#include "wren/base/ObjectFactory.h"

#include <gtest/gtest.h>

namespace wren {
namespace {

struct Made : Ref {
    explicit Made(int creator) : creator(creator) {}
    int creator;
};

Ref* firstCreator() { return new Made(1); }
Ref* secondCreator() { return new Made(2); }

// Built before main, like the entries of the widget classes.
const ObjectFactory::TypeEntry s_entry("ObjectFactoryTest.Static", firstCreator);

TEST(ObjectFactoryTest, FirstRegistrationOfANameWins) {
    ObjectFactory* factory = ObjectFactory::getInstance();
    factory->registerType(ObjectFactory::TypeEntry{});  // empty name, empty creator
    // Constructing an entry with a name and a creator already registers it, so no call to
    // registerType follows.
    const ObjectFactory::TypeEntry later("ObjectFactoryTest.Static", secondCreator);

    Ref* made = factory->createObject("ObjectFactoryTest.Static");
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(static_cast<Made*>(made)->creator, 1);
    EXPECT_EQ(made->getReferenceCount(), 1u) << "the factory keeps no reference";
    made->release();
}

TEST(ObjectFactoryTest, UnknownNamesAndEmptyCreatorsGiveNull) {
    ObjectFactory* factory = ObjectFactory::getInstance();
    const ObjectFactory::TypeEntry empty("ObjectFactoryTest.Empty", nullptr);
    // Names are matched exactly: the lower-case spelling of a registered name is not found.
    for (const char* name : {"Widget", "RichText", "", "objectfactorytest.static", "ObjectFactoryTest.Empty"}) {
        SCOPED_TRACE(name);
        EXPECT_EQ(factory->createObject(name), nullptr);
    }
}

}  // namespace
}  // namespace wren
