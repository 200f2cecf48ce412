// What the engine says about identifiers: names, type and storage codes, dimensions,
// domains and ranges.
#include "EngineFixture.h"

namespace simtest {
namespace {

using AttributesTest = EngineTest;

// EXPECT is used here because an ASSERT macro needs a function that returns void. The record tells
// the engine that the buffer has room for 256 wide characters.
std::wstring nameOf(int handle) {
    wchar_t buffer[256];
    VorpaStringW record{256, buffer};
    EXPECT_NE(VorpaAttributeNameW(handle, &record), 0);
    return buffer;
}

// One row of the table below. The dimension counts index positions, so 0 stands for an identifier
// without an index.
struct Expected {
    const wchar_t* name;
    int type;
    int storage;
    int dimension;
};

// Integers has a row although kModel never declares it: the engine supplies that set itself.
TEST_F(AttributesTest, TypeStorageAndDimensionOfEveryKind) {
    const Expected table[] = {
        {L"Cities", 1, 2, 1},   {L"Hubs", 2, 2, 1},       {L"Years", 2, 2, 1},
        {L"Integers", 1, 2, 1}, {L"c", 60, 2, 1},         {L"Distance", 30, 1, 2},
        {L"Stock", 30, 2, 2},   {L"Open", 30, 3, 1},      {L"Ref", 30, 0, 0},
        {L"Label", 32, 4, 1},   {L"Nearest", 31, 2, 1},   {L"Budget", 30, 1, 0},
        {L"Motto", 32, 4, 0},   {L"Price", 33, 1, 1},     {L"x", 40, 1, 1},
        {L"Route", 70, 2, 1},   {L"lib::Rate", 30, 1, 1}, {L"Pairs", 11, 0, 0},
        {L"Arcs", 20, 0, 0},    {L"Links", 21, 0, 1},
    };
    for (const Expected& e : table) {
        // Copies each wide character into a char, which is enough because the names in the table
        // are plain ASCII.
        SCOPED_TRACE(std::string(e.name, e.name + wcslen(e.name)));
        const int h = handle(e.name);
        // No row expects -1, so a call that reports success without writing its output still fails
        // the comparison.
        int type = -1, storage = -1, full = -1, sliced = -1;
        ASSERT_NE(VorpaAttributeType(h, &type), 0);
        ASSERT_NE(VorpaAttributeStorage(h, &storage), 0);
        ASSERT_NE(VorpaAttributeDimension(h, &full, &sliced), 0);
        EXPECT_EQ(type, e.type);
        EXPECT_EQ(storage, e.storage);
        EXPECT_EQ(full, e.dimension);
        // handle() passes no domain, so the full and the sliced dimension must agree: Stock, over
        // Hubs and Years, gives 2 for both.
        EXPECT_EQ(sliced, e.dimension);
        EXPECT_EQ(nameOf(h), e.name);
    }
}

// The call writes one handle per index position, so the array needs as many entries as the
// identifier has dimensions. Distance is declared over "c" and "Cities", and the index must come
// back as c, not resolved to its range.
TEST_F(AttributesTest, DeclarationDomainNamesIndicesAndSetsAsDeclared) {
    int domain[2] = {0, 0};
    ASSERT_NE(VorpaAttributeDeclarationDomain(handle(L"Distance"), domain), 0);
    EXPECT_EQ(nameOf(domain[0]), L"c");
    EXPECT_EQ(nameOf(domain[1]), L"Cities");

    // An index is declared over its range; a subset over its superset; a root over itself.
    const std::pair<const wchar_t*, const wchar_t*> oneDimensional[] = {
        {L"c", L"Cities"}, {L"Capitals", L"Hubs"}, {L"Cities", L"Cities"}, {L"Years", L"Integers"}};
    for (const auto& [name, declaredOver] : oneDimensional) {
        int set = 0;
        ASSERT_NE(VorpaAttributeDeclarationDomain(handle(name), &set), 0);
        EXPECT_EQ(nameOf(set), declaredOver);
    }
}

// Stock is declared over Hubs and Years, but the answer follows each subset up to its root: Hubs
// to Cities, Years to Integers.
TEST_F(AttributesTest, RootDomainIsTheRootSetOfEachPosition) {
    int domain[2] = {0, 0};
    ASSERT_NE(VorpaAttributeRootDomain(handle(L"Stock"), domain), 0);
    EXPECT_EQ(nameOf(domain[0]), L"Cities");
    EXPECT_EQ(nameOf(domain[1]), L"Integers");
    // Capitals takes two steps, through Hubs to Cities, so stopping at the direct superset would
    // fail here.
    const std::pair<const wchar_t*, const wchar_t*> sets[] = {{L"Capitals", L"Cities"},
                                                              {L"Cities", L"Cities"},
                                                              {L"Years", L"Integers"},
                                                              {L"c", L"Cities"}};
    for (const auto& [name, root] : sets) {
        int set = 0;
        ASSERT_NE(VorpaAttributeRootDomain(handle(name), &set), 0);
        EXPECT_EQ(nameOf(set), root);
    }
}

TEST_F(AttributesTest, ScalarsHaveAnEmptyDomain) {
    // A marker value: the calls must succeed and yet write nothing, as a scalar has no positions.
    int untouched = 77;
    EXPECT_NE(VorpaAttributeDeclarationDomain(handle(L"Budget"), &untouched), 0);
    EXPECT_NE(VorpaAttributeRootDomain(handle(L"Budget"), &untouched), 0);
    EXPECT_EQ(untouched, 77);
}

TEST_F(AttributesTest, ElementRangeOfElementValuedIdentifiers) {
    int set = 0;
    ASSERT_NE(VorpaAttributeElementRange(handle(L"Nearest"), &set), 0);
    EXPECT_EQ(nameOf(set), L"Cities");
    // Route is indexed over Cities but takes its values from Hubs, so this tells the range apart
    // from the index domain. Nearest cannot, since both are Cities there.
    ASSERT_NE(VorpaAttributeElementRange(handle(L"Route"), &set), 0);
    EXPECT_EQ(nameOf(set), L"Hubs");
    // Distance holds numbers, so it has no element range, and the error must name the identifier.
    EXPECT_EQ(VorpaAttributeElementRange(handle(L"Distance"), &set), 0);
    EXPECT_NE(lastError().find("'Distance'"), std::string::npos) << lastError();
}

TEST_F(AttributesTest, UnknownNamesAndUnsupportedRequestsFailWithTheirName) {
    int h = 0;
    EXPECT_EQ(VorpaIdentifierHandleCreateW(L"Nowhere", nullptr, nullptr, 0, &h), 0);
    int code = 0;
    EXPECT_NE(lastError(&code).find("'Nowhere'"), std::string::npos) << lastError();
    EXPECT_NE(code, 0);
    // Names are exact: no other case, no prefix dropped.
    EXPECT_EQ(VorpaIdentifierHandleCreateW(L"cities", nullptr, nullptr, 0, &h), 0);
    // Declared only as lib::Rate, so the name without its prefix must not be found.
    EXPECT_EQ(VorpaIdentifierHandleCreateW(L"Rate", nullptr, nullptr, 0, &h), 0);
    int domain[1] = {0};
    // Label does exist, so this refusal comes from the domain argument and not from the name.
    EXPECT_EQ(VorpaIdentifierHandleCreateW(L"Label", domain, nullptr, 0, &h), 0);
}

}  // namespace
}  // namespace simtest
