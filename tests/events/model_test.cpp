#include "events/model.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "tests/support/temp_dir.h"

namespace events {
namespace {

namespace fs = std::filesystem;

const std::string kFixture = std::string(NATAL_TEST_DATA) + "/events/edge_cases.NN2";

std::vector<std::string> Names(const TEvList& model) {
  std::vector<std::string> names;
  // An event without a name is listed as an empty string, so positions in the list still match
  // event indices.
  for (int i = 0; i < model.Count(); ++i) names.push_back(model.EventAt(i).Name.value_or(""));
  return names;
}

// Callers keep the reference, so the model must outlive it and must not be reloaded or cleared
// meanwhile. With duplicate names the first event is returned.
const TModelEvent& Event(const TEvList& model, const std::string& name) {
  for (int i = 0; i < model.Count(); ++i)
    if (model.EventAt(i).Name == name) return model.EventAt(i);
  // An unknown name ends the test here, so no check can run against the wrong event.
  throw std::runtime_error("no event " + name);
}

std::string ReadAll(const std::string& path) {
  // Binary mode prevents newline conversion, which would alter the bytes before they are
  // scrambled. A file that cannot be opened reads as an empty string.
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

class EdgeCaseModel : public ::testing::Test {
 protected:
  void SetUp() override { model.LoadFromFile(kFixture); }
  // GoogleTest builds a new fixture object for each test, so nothing carries over between tests,
  // only between sections of one load.
  TEvList model;
};

TEST_F(EdgeCaseModel, AcceptsAndRefusesSectionsInFileOrder) {
  // Refused: kind 16 without objects in PT8, no "_H", "_H" = "The string absent", code 20 in
  // mode 1, a present code translated again, "IPL2" naming nothing with "IPL4" 0.
  const std::vector<std::string> accepted = {
      "probe after kind 16",      "common keys",          "group 0",
      "group -5",                 "group 50000",          "aspect with conditions",
      "kind 21 over kind 2 bytes", "aspect without conditions", "phase with defaults",
      "probe after phase",        "codes 35 and 36",      "probe after zr",
      "ingress with ipl4 1",      "probe after ingress",  "prices one by one",
      "prices kept",              "prices from one key",  "default wave",
      "array of 75",              "value specs"};
  EXPECT_EQ(Names(model), accepted);
  EXPECT_EQ(model.Count(), 20);
}

TEST_F(EdgeCaseModel, CommonKeys) {
  const TModelEvent& e = Event(model, "common keys");
  EXPECT_EQ(e.Def.Kind, 44);  // 300, low 8 bits
  EXPECT_EQ(e.Def.Flag, 1);   // 257
  EXPECT_EQ(e.Def.Code, -7);
  EXPECT_EQ(e.Def.Cof, 55);
  EXPECT_EQ(e.Def.VVal, (std::array<int32_t, 7>{0, 0, 9, 0, 0, 0, 0}));
  EXPECT_TRUE(e.Def.UVL1);  // set for every model event
  EXPECT_EQ(e.Def.GrInd, 49999);
  EXPECT_EQ(e.Def.Probab, 0.5);
  EXPECT_EQ(e.Weight, 2.5);
  EXPECT_EQ(e.OrbProp, 0.75);
  EXPECT_EQ(e.OrbShift, -1.0);
  EXPECT_EQ(e.Def.Area, (std::array<uint8_t, KindAreaSize>{}));  // kind 44 reads no per-kind key

  struct Case {
    std::string name;
    int grInd;
    double weight, orbProp;
  };
  // The groups named 0, -5 and 50000 are all expected as 0, while the common keys event keeps
  // 49999, which places the upper limit between 49999 and 50000.
  const Case cases[] = {{"group 0", 0, 1.0, astro::NoValue},
                        {"group -5", 0, 0.0, astro::NoValue},
                        {"group 50000", 0, 1.0, astro::NoValue},
                        {"probe after kind 16", 0, 1.0, astro::NoValue},
                        {"aspect with conditions", 0, -1.5, astro::NoValue}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const TModelEvent& g = Event(model, c.name);
    EXPECT_EQ(g.Def.GrInd, c.grInd);
    EXPECT_EQ(g.Weight, c.weight);
    EXPECT_EQ(g.OrbProp, c.orbProp);
    EXPECT_EQ(g.Def.Cof, 100);
  }
}

TEST_F(EdgeCaseModel, Kind16AsTheFirstSectionLeavesZeros) {
  // The refused kind 16 section stands first in the file, so no earlier section could have filled
  // the area; zeros here mean that it left nothing behind either.
  const TModelEvent& probe = Event(model, "probe after kind 16");
  EXPECT_EQ(probe.Def.Kind, 28);
  EXPECT_EQ(probe.Def.Area, (std::array<uint8_t, KindAreaSize>{}));
}

TEST_F(EdgeCaseModel, AspectFieldsAndConditionsReadFresh) {
  const TEventDefinition& a = Event(model, "aspect with conditions").Def;
  EXPECT_EQ(a.Get(kind2::A0), 1);
  EXPECT_EQ(a.Get(kind2::A1), (astro::TObjectSet{0, 1, 16}));  // code 36 is object 16
  EXPECT_EQ(a.Get(kind2::A11), ParseCondition("*1,*13,"));
  EXPECT_EQ(a.Get(kind2::A2), (astro::TObjectSet{92, 93, 94, 95, 96, 97, 98, 99, 100, 101}));  // not mapped
  EXPECT_EQ(a.Get(kind2::A4), (astro::TObjectSet{15, 39}));  // code 20 names nothing
  EXPECT_EQ(a.Get(kind2::A44).Motion, 2);
  EXPECT_EQ(a.Get(kind2::A5), 1);
  EXPECT_EQ(a.Get(kind2::A6), 0.5);
  EXPECT_EQ(a.Get(kind2::V7), 3);
  EXPECT_EQ(a.Get(kind2::A9), 3);
  EXPECT_EQ(a.Get(kind2::A55), 1);

  // The kind 21 section just before this one still held the conditions of the earlier aspect
  // event. Empty conditions here therefore show that absent condition keys reset their fields
  // instead of inheriting the old bytes.
  const TEventDefinition& bare = Event(model, "aspect without conditions").Def;
  EXPECT_EQ(bare.Get(kind2::A11), TCondition{});
  EXPECT_EQ(bare.Get(kind2::A44), TCondition{});
  EXPECT_EQ(bare.Get(kind2::A0), 0);
  EXPECT_TRUE(bare.Get(kind2::A1).Empty());
  EXPECT_EQ(bare.Get(kind2::A6), 1.0);
  EXPECT_EQ(bare.Get(kind2::A9), 1);
  EXPECT_EQ(bare.Get(kind2::A55), 0);
}

TEST_F(EdgeCaseModel, Kind21AfterKind2ReadsTheKind2Bytes) {
  const TEventDefinition& k2 = Event(model, "aspect with conditions").Def;
  const TEventDefinition& k21 = Event(model, "kind 21 over kind 2 bytes").Def;
  // Equal areas mean that the kind 21 section wrote nothing of its own, so its fields are just
  // another view of the kind 2 bytes.
  EXPECT_EQ(k21.Area, k2.Area);
  EXPECT_EQ(k21.Get(kind21::RS1), 1);      // A0
  // Member m of a set is bit m % 8 of byte m / 8. Members 92..95 make byte 11 equal to F0 and
  // 96..101 make byte 12 equal to 3F, so bytes 5..12 read as the little-endian double
  // 3FF0000000000000, which is 1.0.
  EXPECT_EQ(k21.Get(kind21::RS9), 1.0);    // bytes 5..12 of A2: members 92..101 spell 1.0
  EXPECT_EQ(k21.Get(kind21::RS10), k2.Area[92]);
}

TEST_F(EdgeCaseModel, RefusedSectionsKeepTheBytesBeforeTheFailure) {
  const TEventDefinition& phase = Event(model, "phase with defaults").Def;
  EXPECT_EQ(phase.Get(kind7::F0), 1);  // code 1 translated
  EXPECT_EQ(phase.Get(kind7::F1), 0);
  EXPECT_TRUE(phase.Get(kind7::F2).Empty());
  EXPECT_EQ(phase.Get(kind7::F3), (astro::TObjectSet{1, 2, 3}));
  const TEventDefinition& probe = Event(model, "probe after phase").Def;
  EXPECT_EQ(probe.Area[0], 255);  // F0 = 20 names no object in mode 1
  // Bytes 1..53 still equal those of the phase event, so the refused section in between stopped at
  // its first field. Byte 0 is left out because the failed translation had already stored 255
  // there.
  EXPECT_TRUE(std::equal(probe.Area.begin() + 1, probe.Area.begin() + 54, phase.Area.begin() + 1));

  EXPECT_EQ(Event(model, "codes 35 and 36").Def.Get(kind19::ZR2), 15);
  EXPECT_EQ(Event(model, "codes 35 and 36").Def.Get(kind19::ZR3), 16);
  const TEventDefinition& zr = Event(model, "probe after zr").Def;
  // The earlier section left the translated object 15 in the area. Taken as a code once more, 15
  // names no object, so ZR2 becomes 255 and the section is refused before it reaches ZR3.
  EXPECT_EQ(zr.Get(kind19::ZR2), 255);  // present 15 read as a code again
  EXPECT_EQ(zr.Get(kind19::ZR3), 16);   // not read

  const TEventDefinition& kept = Event(model, "ingress with ipl4 1").Def;
  // The same 255 in IPL2 that refuses a section when IPL4 is 0 is accepted here, because IPL4 is
  // 1.
  EXPECT_EQ(kept.Get(kind18::IPL2), 255);
  EXPECT_EQ(kept.Get(kind18::IPL3), 7);
  EXPECT_EQ(kept.Get(kind18::IPL1), 1);
  EXPECT_EQ(kept.Get(kind18::IPL5), (astro::TObjectSet{1}));
  const TEventDefinition& ingress = Event(model, "probe after ingress").Def;
  // The refused section between the two events had already stored its IPL4 of 0 and failed on IPL2
  // before reading IPL3. That is why one field changed while 7 stayed from the accepted section.
  EXPECT_EQ(ingress.Get(kind18::IPL4), 0);
  EXPECT_EQ(ingress.Get(kind18::IPL2), 255);
  EXPECT_EQ(ingress.Get(kind18::IPL3), 7);  // "IPL3" = 9 was not read
}

TEST_F(EdgeCaseModel, Kind36FillsTheTenFieldsOneByOneOrFromOneKey) {
  const TField<int8_t> fields[10] = {kind36::PRICE_1_1, kind36::PRICE_1_2, kind36::PRICE_1_3, kind36::PRICE_1_4,
                                     kind36::PRICE_1_5, kind36::PRICE_1_6, kind36::PRICE_1_7, kind36::PRICE_1_8,
                                     kind36::PRICE_1_9, kind36::PRICE_1_10};
  // The second section directly follows the first and expects the same ten values, which it takes
  // over from the bytes the first one left.
  for (const std::string name : {"prices one by one", "prices kept"}) {
    SCOPED_TRACE(name);
    const TEventDefinition& d = Event(model, name).Def;
    for (int i = 0; i < 10; ++i) EXPECT_EQ(d.Get(fields[i]), i + 1);
    EXPECT_EQ(d.Get(kind36::PRICE1), -128);
    EXPECT_EQ(d.Get(kind36::PRICE6), 200);
  }
  const TEventDefinition& one = Event(model, "prices from one key").Def;
  EXPECT_TRUE(one.Get(kind36::PRICE8));
  // With PRICE8 set, a single value of -3 is spread over all ten fields.
  for (int i = 0; i < 10; ++i) EXPECT_EQ(one.Get(fields[i]), -3);
}

TEST_F(EdgeCaseModel, WaveArrayAndValueSpecs) {
  EXPECT_EQ(Event(model, "default wave").Def.Get(kind41::UWAVE), DefaultWave);

  const TEventDefinition& a = Event(model, "array of 75").Def;
  TIntArray70 expected{};
  // The array holds 70 numbers, so the values beyond the 70th are dropped without refusing the
  // section.
  for (int i = 0; i < 70; ++i) expected[i] = i + 1;
  EXPECT_EQ(a.Get(kind26::ATA2), expected);
  EXPECT_EQ(a.Get(kind26::ATA1), 2);

  const TEventDefinition& v = Event(model, "value specs").Def;
  EXPECT_EQ(v.Get(kind35::PRICE3), (TValueSpec{2, 3.5, 7, 9}));
  EXPECT_EQ(v.Get(kind35::PRICE5), (TValueSpec{0, 1.0, 1, 2}));
  EXPECT_EQ(v.Get(kind35::PRICE7), (TValueSpec{2, 7.0, 1, 2}));
  EXPECT_EQ(v.Get(kind35::PRICE8), -1);
  EXPECT_EQ(v.Get(kind35::PRICE9), -1);
  EXPECT_EQ(v.Get(kind35::PRICE10), 0);
}

TEST_F(EdgeCaseModel, OptionsOfTheModel) {
  EXPECT_EQ(model.FileName, kFixture);
  EXPECT_FALSE(model.Protected);
  EXPECT_EQ(model.Header, "Edge cases");
  EXPECT_EQ(model.Style, 3);
  EXPECT_EQ(model.CycType, 2);
  EXPECT_EQ(model.MinRange, 0.5);
  EXPECT_EQ(model.MaxRange, 2.5);
  EXPECT_EQ(model.UserI1, 11);
  EXPECT_EQ(model.UserI2, 0);
  EXPECT_EQ(model.CountGroups, 2);
  EXPECT_EQ(model.GroupHeaders, "A;B");
  EXPECT_EQ(model.GroupWeights, "");  // absent: empty, not the creation default
}

std::vector<std::string> LoadNames(const std::string& text, uint8_t maxEvents, std::string_view prefix = {}) {
  TEvList model;
  model.LoadFromText(text, "m.NN2", prefix, maxEvents);
  return Names(model);
}

TEST(TEvList, MaxEventsCountsSectionsWithTheOptionsSection) {
  const std::string events = "[E1]\n_H=e1\n_T=28\n[E2]\n_H=e2\n_T=28\n[E3]\n_H=e3\n_T=28\n";
  const std::vector<std::string> e1 = {"e1"}, e12 = {"e1", "e2"}, all = {"e1", "e2", "e3"};
  // The options section yields no event but uses up one place: a limit of 2 with the options first
  // leaves room for e1 alone, while with the options last both places go to events.
  EXPECT_EQ(LoadNames("[OPTIONS]\n" + events, 2), e1);
  EXPECT_EQ(LoadNames(events + "[OPTIONS]\n", 2), e12);
  // A limit of 0 means no limit.
  EXPECT_EQ(LoadNames("[OPTIONS]\n" + events, 0), all);
  EXPECT_EQ(LoadNames("[OPTIONS]\n" + events, 200), all);
}

TEST(TEvList, TheOptionsSectionInAnyCase) {
  TEvList model;
  // The "_H" and "_T" keys must not turn the options section into an event. Object code 35 becomes
  // 15 only in mode 1, so the last check proves that "NObjMod" was read despite the odd case.
  model.LoadFromText("[oPtions]\nNObjMod=1\n_H=not an event\n_T=28\n[E1]\n_H=e1\n_T=6\nD2=35\n", "m.NN2");
  EXPECT_EQ(Names(model), std::vector<std::string>{"e1"});
  EXPECT_EQ(model.EventAt(0).Def.Get(kind6::D2), 15);  // mode 1 from the options section
}

TEST(TEvList, PrefixSelectsSectionsAndItsOptions) {
  TEvList model;
  // The prefix is matched with its case, so "[p_E3]" is skipped along with the unprefixed "[E2]".
  // The prefixed options supply the mode that turns code 36 into object 16.
  model.LoadFromText(
      "[P_OPTIONS]\nNObjMod=1\nHEADER=prefixed\n[P_E1]\n_H=p1\n_T=6\nD2=36\n[E2]\n_H=e2\n_T=28\n[p_E3]\n_H=p3\n_T=28\n",
      "m.NN2", "P_");
  EXPECT_EQ(Names(model), std::vector<std::string>{"p1"});
  EXPECT_EQ(model.EventAt(0).Def.Get(kind6::D2), 16);
  EXPECT_EQ(model.Header, "prefixed");
}

TEST(TEvList, DefaultsHeaderAndGroups) {
  TEvList model;
  EXPECT_EQ(model.CountGroups, 1);
  EXPECT_EQ(model.GroupHeaders, "All Events");
  EXPECT_EQ(model.GroupWeights, "1;");
  EXPECT_EQ(model.GroupUseWeights, "1;");
  EXPECT_EQ(model.GroupWeightsMin, "-10;");
  EXPECT_EQ(model.GroupWeightsMax, "10;");
  EXPECT_EQ(model.CycType, 1);
  EXPECT_EQ(model.MaxRange, 1.0);

  // A value different from the usual 0 lets the check after loading tell a kept option from a
  // reset one.
  model.UserI2 = 5;
  model.LoadFromText("[E1]\n_H=\n_T=28\nGrInd=7\n[E2]\n_H=e2\n_T=28\n", "/some/folder/model.NN2");
  // Without a header in the text, the file name stands in for it, stripped of its folder.
  EXPECT_EQ(model.Header, "model.NN2");
  EXPECT_EQ(model.CountGroups, 0);  // absent from the file
  EXPECT_EQ(model.UserI2, 5);       // absent: kept
  EXPECT_FALSE(model.EventAt(0).Name.has_value());  // an empty "_H" is a name, stored as none
  EXPECT_EQ(model.EventAt(0).Def.GrInd, 7);

  // Defaults also reach the events already loaded: the group goes from 7 back to 0, but the event
  // itself stays.
  model.SetDefaults();
  EXPECT_EQ(model.EventAt(0).Def.GrInd, 0);
  EXPECT_EQ(model.GroupHeaders, "All Events");
  EXPECT_EQ(model.CountGroups, 1);
  // Clearing empties the header and group texts as well and does not bring the creation defaults
  // back.
  model.ClearEvents();
  EXPECT_EQ(model.Count(), 0);
  EXPECT_EQ(model.Header, "");
  EXPECT_EQ(model.GroupWeightsMax, "");
  EXPECT_THROW(model.EventAt(0), std::out_of_range);
}

TEST(TEvList, AMissingOrEmptyModelIsAnErrorNamingTheFile) {
  const testkit::TTempDir dir;
  struct Case {
    std::string name;
    std::string content;  // empty: the file is not created
  };
  const Case cases[] = {
      {"missing.NN2", ""},
      {"missing.HPP.NN2", ""},
      {"empty.NN2", "\n"},
      {"refused.NN2", "[OPTIONS]\nNObjMod=1\n[E1]\n_T=2\n[E2]\n_H=x\n_T=6\nD2=20\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string path =
        c.content.empty() ? (dir.Path() / c.name).string() : dir.Write(c.name, c.content);
    TEvList model;
    try {
      model.LoadFromFile(path);
      ADD_FAILURE() << "loaded";
    } catch (const TModelFileError& e) {
      EXPECT_NE(std::string(e.what()).find(path), std::string::npos) << e.what();
    }
  }
}

TEST(TEvList, ProtectedModelsAreUnscrambledInMemory) {
  struct Case {
    std::string name;
    bool isProtected;
  };
  const Case cases[] = {{"MODEL.HPP.NN2", true}, {"folder/model.hpp.nn2", true}, {"MODEL.NN2", false},
                        {"HPP.NN2", false},      {"x.HPP/model.NN2", false},    {"a.Hpp", true}};
  for (const Case& c : cases) EXPECT_EQ(TEvList::IsProtectedModelFile(c.name), c.isProtected) << c.name;

  const testkit::TTempDir dir;
  const std::string plain = ReadAll(kFixture);
  const std::string path = dir.Write("edge.HPP.NN2", ApplyModelKeystream(plain));
  TEvList scrambled, clear;
  scrambled.LoadFromFile(path);
  clear.LoadFromFile(kFixture);
  EXPECT_TRUE(scrambled.Protected);
  ASSERT_EQ(Names(scrambled), Names(clear));
  for (int i = 0; i < clear.Count(); ++i) EXPECT_EQ(scrambled.EventAt(i).Def, clear.EventAt(i).Def);
  // Nothing but the scrambled file in its folder: no readable copy was written beside it.
  EXPECT_EQ(std::distance(fs::directory_iterator(dir.Path()), fs::directory_iterator()), 1);
}

TEST(ApplyModelKeystream, IsItsOwnInverseAndRepeatsEvery256Bytes) {
  // 600 equal bytes cover two full blocks of 256 plus 88 more. Since the input never varies, any
  // difference between the blocks could come only from the keystream.
  const std::string text(600, 'A');
  const std::string scrambled = ApplyModelKeystream(text);
  EXPECT_EQ(ApplyModelKeystream(scrambled), text);
  EXPECT_NE(scrambled.substr(0, 256), text.substr(0, 256));
  EXPECT_EQ(scrambled.substr(0, 256), scrambled.substr(256, 256));
}

}  // namespace
}  // namespace events
