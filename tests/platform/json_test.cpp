#include "platform/json.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <limits>
#include <string_view>

namespace Fixture {

struct Inner {
    std::string name;
    std::int32_t count = 0;
};
EXPO_RECORD(Inner, name, count)

// Non-zero defaults, so "kept the default" is distinguishable from "zeroed".
struct Probe {
    std::int32_t i = 7;
    std::int64_t l = 7;
    float f = 7.0f;
    double d = 7.0;
    bool b = true;
    std::string s = "dflt";
    Inner inner{"in", 1};
    std::vector<std::int32_t> v{9};
    std::vector<Inner> items;
    Expo::Platform::Json::Untyped u;
    Expo::Platform::Json::Value raw;
};
EXPO_RECORD(Probe, i, l, f, d, b, s, inner, v, items, u, raw)

struct LoginInfo {
    std::string userName;
    std::string password;
    bool autoLogin = false;
    std::string authToken;
};
EXPO_RECORD(LoginInfo, userName, password, autoLogin, authToken)

// Declaration order deliberately not alphabetical.
struct Ordered {
    std::string zeta = "z";
    std::int32_t alpha = -3;
    bool mid = true;
    double ratio = 0.5;
    float small = 0.1f;
    std::int64_t huge = std::numeric_limits<std::int64_t>::max();
    std::vector<Inner> list{{"a", 1}, {"b", 2}};
    std::vector<std::string> tags{"x"};
    Expo::Platform::Json::Untyped message;
    Expo::Platform::Json::Value data;
};
EXPO_RECORD(Ordered, zeta, alpha, mid, ratio, small, huge, list, tags, message, data)

struct Outer {
    struct Payload {
        std::string text;
    };
    Payload payload;
    std::vector<std::vector<std::int32_t>> grid;
};
EXPO_RECORD(Outer::Payload, text)
EXPO_RECORD(Outer, payload, grid)

struct Empty {};
EXPO_RECORD(Empty)

}  // namespace Fixture

namespace {

using namespace Expo::Platform;
using Fixture::Inner;
using Fixture::Probe;

struct ReadCase {
    const char* name;
    const char* json;
    std::function<void(const Probe&)> check;
};

void PrintTo(const ReadCase& c, std::ostream* os) {
    *os << c.name;
}

// The text in a std::string with room past its end for the reader to read it where
// it stands; the room holds quotes, backslashes and brackets, which must change nothing.
std::string InPlace(std::string_view text) {
    std::string held(text.size() + Json::kReadPadding + 16, '"');
    for (std::size_t i = 0; i < held.size(); i += 3) {
        held[i] = i % 2 ? '\\' : '}';
    }
    held.resize(text.size());
    held.replace(0, text.size(), text);
    EXPECT_GE(held.capacity() - held.size(), Json::kReadPadding);
    return held;
}

class JsonRead : public ::testing::TestWithParam<ReadCase> {};

TEST_P(JsonRead, FollowsTheMappingRules) {
    const std::string held = InPlace(GetParam().json);
    for (bool inPlace : {false, true}) {
        SCOPED_TRACE(inPlace ? "read in place" : "read from a copy");
        Probe probe;
        probe.i = -100;  // FromJson must start from a fresh record, not from what out held
        Result<void> result =
            inPlace ? Json::FromJson(held, probe) : Json::FromJson(std::string_view(GetParam().json), probe);
        ASSERT_TRUE(result.Ok()) << result.Error();
        GetParam().check(probe);
    }
}

void ExpectAllDefaults(const Probe& p) {
    EXPECT_EQ(p.i, 7);
    EXPECT_EQ(p.l, 7);
    EXPECT_EQ(p.f, 7.0f);
    EXPECT_EQ(p.d, 7.0);
    EXPECT_TRUE(p.b);
    EXPECT_EQ(p.s, "dflt");
    EXPECT_EQ(p.inner.name, "in");
    EXPECT_EQ(p.inner.count, 1);
    EXPECT_EQ(p.v, std::vector<std::int32_t>{9});
    EXPECT_TRUE(p.items.empty());
    EXPECT_TRUE(p.raw.IsNull());
}

INSTANTIATE_TEST_SUITE_P(
    Cases, JsonRead,
    ::testing::Values(
        ReadCase{"missing_keys_keep_defaults", "{}", ExpectAllDefaults},
        ReadCase{"unknown_keys_are_skipped_with_their_contents",
                 R"({"zzz":{"i":1,"a":[1,{"i":2}],"o":{"s":"no"}},"i":3,"q":[[{"s":"no"}]]})",
                 [](const Probe& p) {
                     EXPECT_EQ(p.i, 3);
                     EXPECT_EQ(p.s, "dflt");
                 }},
        ReadCase{"wrong_types_keep_defaults",
                 R"({"i":"5","l":true,"f":"1.5","d":[1],"b":1,"s":5,"inner":[1],"v":{"x":1},"items":"x"})",
                 ExpectAllDefaults},
        ReadCase{
            "null_keeps_defaults",
            R"({"i":null,"l":null,"f":null,"d":null,"b":null,"s":null,"inner":null,"v":null,"raw":null})",
            ExpectAllDefaults},
        ReadCase{"integral_numbers_fill_integer_fields", R"({"i":3.0,"l":1e3})",
                 [](const Probe& p) {
                     EXPECT_EQ(p.i, 3);
                     EXPECT_EQ(p.l, 1000);
                 }},
        ReadCase{"fractional_numbers_keep_integer_defaults", R"({"i":3.5,"l":-0.25})",
                 [](const Probe& p) {
                     EXPECT_EQ(p.i, 7);
                     EXPECT_EQ(p.l, 7);
                 }},
        ReadCase{"out_of_range_integers_keep_defaults",
                 R"({"i":2147483648,"l":9223372036854775808,"v":[-2147483649,-2147483648,2147483647,4e9]})",
                 [](const Probe& p) {
                     EXPECT_EQ(p.i, 7);
                     EXPECT_EQ(p.l, 7);
                     EXPECT_EQ(p.v, (std::vector<std::int32_t>{0, std::numeric_limits<std::int32_t>::min(),
                                                               std::numeric_limits<std::int32_t>::max(), 0}));
                 }},
        ReadCase{"int64_limits", R"({"l":-9223372036854775808})",
                 [](const Probe& p) { EXPECT_EQ(p.l, std::numeric_limits<std::int64_t>::min()); }},
        ReadCase{"integers_fill_floating_fields", R"({"f":2,"d":-3,"b":false})",
                 [](const Probe& p) {
                     EXPECT_EQ(p.f, 2.0f);
                     EXPECT_EQ(p.d, -3.0);
                     EXPECT_FALSE(p.b);
                 }},
        ReadCase{"nested_record_fills_by_name_and_keeps_its_own_defaults", R"({"inner":{"count":4}})",
                 [](const Probe& p) {
                     EXPECT_EQ(p.inner.count, 4);
                     EXPECT_EQ(p.inner.name, "in");
                 }},
        ReadCase{"array_of_records_keeps_positions", R"({"items":[{"name":"a"},{"count":2,"x":[1]},5,{}]})",
                 [](const Probe& p) {
                     ASSERT_EQ(p.items.size(), 4u);
                     EXPECT_EQ(p.items[0].name, "a");
                     EXPECT_EQ(p.items[1].count, 2);
                     EXPECT_EQ(p.items[2].name, "");
                     EXPECT_EQ(p.items[3].count, 0);
                 }},
        ReadCase{"array_replaces_the_default_contents", R"({"v":[]})",
                 [](const Probe& p) { EXPECT_TRUE(p.v.empty()); }},
        ReadCase{"wrong_elements_become_default_elements", R"({"v":[1,"2",3.5,null,4]})",
                 [](const Probe& p) {
                     EXPECT_EQ(p.v, (std::vector<std::int32_t>{1, 0, 0, 0, 4}));
                 }},
        ReadCase{"untyped_field_is_never_filled", R"({"u":{"i":1,"s":"no"},"i":2})",
                 [](const Probe& p) {
                     EXPECT_EQ(p.i, 2);
                     EXPECT_EQ(p.s, "dflt");
                 }},
        ReadCase{"raw_field_takes_an_object", R"({"raw":{"a":[1,"x",{"b":null}],"c":true},"i":1})",
                 [](const Probe& p) {
                     EXPECT_EQ(p.raw.Dump(), R"({"a":[1,"x",{"b":null}],"c":true})");
                     EXPECT_EQ(p.i, 1);
                 }},
        ReadCase{"raw_field_takes_an_array", R"({"raw":[[],{}],"i":1})",
                 [](const Probe& p) {
                     EXPECT_EQ(p.raw.Dump(), "[[],{}]");
                     EXPECT_EQ(p.i, 1);
                 }},
        ReadCase{"raw_field_takes_a_number", R"({"raw":12.5})",
                 [](const Probe& p) { EXPECT_EQ(p.raw.AsDouble(), 12.5); }},
        ReadCase{"raw_field_takes_a_string", R"({"raw":"text"})",
                 [](const Probe& p) { EXPECT_EQ(p.raw.AsString(), "text"); }},
        ReadCase{"later_duplicate_wins", R"({"i":1,"i":2,"s":"a","s":"b"})",
                 [](const Probe& p) {
                     EXPECT_EQ(p.i, 2);
                     EXPECT_EQ(p.s, "b");
                 }},
        ReadCase{
            "repeated_key_replaces_the_earlier_value_entirely",
            R"({"inner":{"name":"a"},"inner":{"count":2},"i":1,"i":"x","v":[1],"v":[2,3],"raw":[1],"raw":{}})",
            [](const Probe& p) {
                EXPECT_EQ(p.inner.name, "in");  // the earlier object leaves nothing behind
                EXPECT_EQ(p.inner.count, 2);
                EXPECT_EQ(p.i, 7);  // the later value has the wrong type: the default, not 1
                EXPECT_EQ(p.v, (std::vector<std::int32_t>{2, 3}));
                EXPECT_EQ(p.raw.Dump(), "{}");
            }},
        ReadCase{"float_beyond_its_range_keeps_the_default", R"({"f":1e39,"d":1e308,"v":[1e39]})",
                 [](const Probe& p) {
                     EXPECT_EQ(p.f, 7.0f);
                     EXPECT_EQ(p.d, 1e308);
                     EXPECT_EQ(p.v, std::vector<std::int32_t>{0});
                 }},
        ReadCase{"negative_float_beyond_its_range_keeps_the_default", R"({"f":-3.5e38})",
                 [](const Probe& p) { EXPECT_EQ(p.f, 7.0f); }},
        ReadCase{"float_that_rounds_to_the_largest_float_is_taken", R"({"f":3.4028235e38})",
                 [](const Probe& p) { EXPECT_EQ(p.f, std::numeric_limits<float>::max()); }},
        ReadCase{"negative_zero_keeps_its_sign", R"({"f":-0.0,"d":-0,"i":-0,"raw":-0})",
                 [](const Probe& p) {
                     EXPECT_TRUE(std::signbit(p.f));
                     EXPECT_TRUE(std::signbit(p.d));
                     EXPECT_EQ(p.i, 0);
                     EXPECT_EQ(p.raw.Dump(), "-0.0");
                 }},
        ReadCase{"integer_beyond_64_bits_is_a_double",
                 R"({"d":123456789012345678901234567890,"l":-99999999999999999999})",
                 [](const Probe& p) {
                     EXPECT_EQ(p.d, 1.2345678901234568e29);
                     EXPECT_EQ(p.l, 7);
                 }},
        ReadCase{"floats_of_many_digits", R"({"d":18446744073709551616.0,"f":1844674407370955161.5})",
                 [](const Probe& p) {
                     EXPECT_EQ(p.d, 18446744073709551616.0);
                     EXPECT_EQ(p.f, 1844674407370955161.5f);
                 }},
        ReadCase{"escaped_keys_match_their_field", R"({"\u0069":5,"\u0073":"e","inner":{"n\u0061me":"x"}})",
                 [](const Probe& p) {
                     EXPECT_EQ(p.i, 5);
                     EXPECT_EQ(p.s, "e");
                     EXPECT_EQ(p.inner.name, "x");
                 }},
        ReadCase{"strings_in_nested_values_with_and_without_escapes",
                 R"({"items":[{"name":"plain"},{"name":"q\"t\u00e9"}, {"name" : "spaced" }],"v":[1 , 2]})",
                 [](const Probe& p) {
                     ASSERT_EQ(p.items.size(), 3u);
                     EXPECT_EQ(p.items[0].name, "plain");
                     EXPECT_EQ(p.items[1].name, "q\"t\xC3\xA9");
                     EXPECT_EQ(p.items[2].name, "spaced");
                     EXPECT_EQ(p.v, (std::vector<std::int32_t>{1, 2}));
                 }},
        ReadCase{"keys_match_case_exactly", R"({"I":1,"S":"x","Inner":{"count":3}})", ExpectAllDefaults},
        ReadCase{"string_escapes_decode_to_utf8", R"({"s":"a\u00e9\"\\\n\ud83d\ude00/"})",
                 [](const Probe& p) { EXPECT_EQ(p.s, "a\xC3\xA9\"\\\n\xF0\x9F\x98\x80/"); }}),
    [](const ::testing::TestParamInfo<ReadCase>& info) { return std::string(info.param.name); });

struct InvalidCase {
    const char* name;
    std::string text;
};

void PrintTo(const InvalidCase& c, std::ostream* os) {
    *os << c.name;
}

class JsonInvalid : public ::testing::TestWithParam<InvalidCase> {};

TEST_P(JsonInvalid, IsReportedAndLeavesTheOutputUntouched) {
    const std::string held = InPlace(GetParam().text);
    for (bool inPlace : {false, true}) {
        SCOPED_TRACE(inPlace ? "read in place" : "read from a copy");
        const std::string_view view(GetParam().text);
        Probe probe;
        probe.s = "untouched";
        Result<void> result = inPlace ? Json::FromJson(held, probe) : Json::FromJson(view, probe);
        EXPECT_FALSE(result.Ok());
        EXPECT_FALSE(result.Error().empty());
        EXPECT_EQ(probe.s, "untouched");
        // Bodies may carry tokens: the message must not echo the input.
        EXPECT_EQ(result.Error().find("s3cr3t"), std::string::npos) << result.Error();

        Json::Document doc = inPlace ? Json::Document::Parse(held) : Json::Document::Parse(view);
        if (GetParam().text != "[1]" && GetParam().text != "5") {
            EXPECT_FALSE(doc.Ok());
            EXPECT_TRUE(doc.Root().IsNull());
            EXPECT_EQ(doc.GetString("s", "fallback"), "fallback");
        }
    }
}

std::string Nested(int depth) {
    return std::string(depth, '[') + std::string(depth, ']');
}

INSTANTIATE_TEST_SUITE_P(
    Cases, JsonInvalid,
    ::testing::Values(
        InvalidCase{"empty", ""}, InvalidCase{"blank", " \n\t"},
        InvalidCase{"unclosed_object", "{\"s\":\"s3cr3t\""}, InvalidCase{"missing_value", "{\"s\":}"},
        InvalidCase{"trailing_comma", "{\"s\":\"s3cr3t\",}"},
        InvalidCase{"trailing_text", "{\"s\":\"x\"} s3cr3t"}, InvalidCase{"single_quotes", "{'s':'s3cr3t'}"},
        InvalidCase{"bad_literal", "{\"s\":s3cr3t}"}, InvalidCase{"html_body", "<html>s3cr3t</html>"},
        InvalidCase{"invalid_utf8", "{\"s\":\"\xff\"}"},
        InvalidCase{"too_deep", "{\"raw\":" + Nested(600) + "}"},
        InvalidCase{"too_deep_where_no_field_reads", "{\"zzz\":" + Nested(600) + "}"},
        InvalidCase{"bad_literal_where_no_field_reads", R"({"zzz":[1,tru],"s":"s3cr3t"})"},
        InvalidCase{"cut_null_where_no_field_reads", R"({"zzz":nul,"s":"s3cr3t"})"},
        InvalidCase{"bad_number_where_no_field_reads", R"({"zzz":{"a":01}})"},
        InvalidCase{"bad_escape_where_no_field_reads", R"({"zzz":"\x","s":"s3cr3t"})"},
        InvalidCase{"bad_escape_in_a_key_where_no_field_reads", R"({"zzz":[{"st\ll":1}],"s":"s3cr3t"})"},
        InvalidCase{"bad_escape_in_an_unknown_key", R"({"st\ll":1})"},
        InvalidCase{"lone_surrogate", R"({"s":"\udc00s3cr3t"})"},
        InvalidCase{"control_character_in_a_string", "{\"s\":\"s3\x01cr3t\"}"},
        InvalidCase{"number_beyond_double", R"({"d":1e400,"s":"s3cr3t"})"},
        InvalidCase{"missing_comma_in_an_array", R"({"v":[1 2]})"},
        InvalidCase{"unclosed_array", R"({"v":[1,2)"}, InvalidCase{"second_value", R"({"s":"s3cr3t"} {})"},
        InvalidCase{"array_for_a_record", "[1]"}, InvalidCase{"number_for_a_record", "5"}),
    [](const ::testing::TestParamInfo<InvalidCase>& info) { return std::string(info.param.name); });

TEST(JsonRead, NestingBelowTheLimitIsAccepted) {
    Probe probe;
    ASSERT_TRUE(Json::FromJson("{\"raw\":" + Nested(500) + "}", probe).Ok());
    EXPECT_TRUE(probe.raw.IsArray());
}

TEST(JsonRead, NestedRecordTypesAndVectorsOfVectors) {
    Fixture::Outer outer;
    ASSERT_TRUE(Json::FromJson(R"({"payload":{"text":"hi"},"grid":[[1,2],[],[3]]})", outer).Ok());
    EXPECT_EQ(outer.payload.text, "hi");
    EXPECT_EQ(outer.grid, (std::vector<std::vector<std::int32_t>>{{1, 2}, {}, {3}}));
    EXPECT_EQ(Json::ToJson(outer), R"({"payload":{"text":"hi"},"grid":[[1,2],[],[3]]})");
}

TEST(JsonRead, TopLevelArrayOfRecords) {
    std::vector<Inner> list;
    ASSERT_TRUE(Json::FromJson(R"([{"name":"a","count":1},{"name":"b"}])", list).Ok());
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(list[1].name, "b");
    EXPECT_FALSE(Json::FromJson(R"({"name":"a"})", list).Ok());
}

TEST(JsonWrite, EveryFieldInDeclarationOrderCompact) {
    Fixture::Ordered record;
    record.data = Json::Value::MakeObject().Set("k", Json::Value::MakeArray().Push(1).Push("two"));
    EXPECT_EQ(Json::ToJson(record),
              R"({"zeta":"z","alpha":-3,"mid":true,"ratio":0.5,"small":0.1,"huge":9223372036854775807,)"
              R"("list":[{"name":"a","count":1},{"name":"b","count":2}],"tags":["x"],"message":null,)"
              R"("data":{"k":[1,"two"]}})");
}

TEST(JsonWrite, RecordWithoutFields) {
    EXPECT_EQ(Json::ToJson(Fixture::Empty{}), "{}");
    Fixture::Empty e;
    EXPECT_TRUE(Json::FromJson(R"({"a":1})", e).Ok());
}

TEST(JsonWrite, ClearedLoginRecordIsTheKnownSixtyTwoBytes) {
    const std::string text = Json::ToJson(Fixture::LoginInfo{});
    EXPECT_EQ(text, R"({"userName":"","password":"","autoLogin":false,"authToken":""})");
    EXPECT_EQ(text.size(), 62u);
}

TEST(JsonWrite, NonAsciiIsWrittenUnchangedAndReadsBack) {
    Fixture::LoginInfo info;
    info.userName = "jos\xC3\xA9.\xC3\xBC@example.com \xE6\x97\xA5\xE6\x9C\xAC \xF0\x9F\x98\x80";
    info.autoLogin = true;
    const std::string text = Json::ToJson(info);
    EXPECT_NE(text.find(info.userName), std::string::npos) << text;
    EXPECT_EQ(text.find("\\u"), std::string::npos) << text;
    Fixture::LoginInfo back;
    ASSERT_TRUE(Json::FromJson(text, back).Ok());
    EXPECT_EQ(back.userName, info.userName);
    EXPECT_TRUE(back.autoLogin);
}

TEST(JsonWrite, EscapesWhatJsonRequiresAndRepairsBrokenUtf8) {
    struct Case {
        std::string in;
        std::string out;
    };
    const Case cases[] = {
        {"a\"b\\c", R"("a\"b\\c")"},
        {"\n\r\t\b\f", R"("\n\r\t\b\f")"},
        {std::string("\x01\x1f", 2), R"("\u0001\u001f")"},
        {std::string("a\0b", 3), R"("a\u0000b")"},
        {"/", R"("/")"},
        {"\xff", "\"\xEF\xBF\xBD\""},                                  // stray byte
        {"\xC3", "\"\xEF\xBF\xBD\""},                                  // truncated sequence
        {"\xC0\xAF", "\"\xEF\xBF\xBD\xEF\xBF\xBD\""},                  // overlong
        {"\xED\xA0\x80", "\"\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD\""},  // surrogate
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Json::Value(c.in).Dump(), c.out);
        Json::Value back;
        ASSERT_TRUE(Json::Parse(Json::Value(c.in).Dump(), back).Ok()) << c.out;
    }
}

TEST(JsonWrite, NumbersRoundTrip) {
    struct Nums {
        float f = 0;
        double d = 0;
    };
    struct Case {
        float f;
        double d;
        const char* text;
    };
    const Case cases[] = {
        {1.0f, 2.0, R"({"f":1.0,"d":2.0})"},
        {0.1f, 0.1, R"({"f":0.1,"d":0.1})"},
        {-0.0f, 1e300, R"({"f":-0.0,"d":1e+300})"},
        {3.4028235e38f, 5e-324, R"({"f":3.4028235e+38,"d":5e-324})"},
        {std::nanf(""), std::numeric_limits<double>::infinity(), R"({"f":null,"d":null})"},
    };
    for (const Case& c : cases) {
        Json::Value v = Json::Value::MakeObject().Set("f", c.f).Set("d", c.d);
        EXPECT_EQ(v.Dump(), c.text);
    }
    Fixture::Probe p;
    p.f = 0.3f;
    p.d = 0.1 + 0.2;
    Fixture::Probe back;
    ASSERT_TRUE(Json::FromJson(Json::ToJson(p), back).Ok());
    EXPECT_EQ(back.f, p.f);
    EXPECT_EQ(back.d, p.d);
}

TEST(JsonDocument, ReadsKeysAndValuesWithFallbacks) {
    Json::Document doc = Json::Document::Parse(
        R"({"event":"NEW_MESSAGE","id":42,"big":5000000000,"frac":1.5,"ok":true,"nothing":null,)"
        R"("payload":{"windowId":"w1","list":[1,2,3]}})");
    ASSERT_TRUE(doc.Ok()) << doc.Error();
    EXPECT_TRUE(doc.Has("event"));
    EXPECT_TRUE(doc.Has("nothing"));
    EXPECT_FALSE(doc.Has("Event"));
    EXPECT_EQ(doc.GetString("event"), "NEW_MESSAGE");
    EXPECT_EQ(doc.GetString("id", "fb"), "fb");  // no conversion of numbers to text
    EXPECT_EQ(doc.GetInt("id"), 42);
    EXPECT_EQ(doc.GetInt("big", -1), -1);  // beyond int32
    EXPECT_EQ(doc.Root().GetInt64("big"), 5000000000);
    EXPECT_EQ(doc.GetInt("frac", -1), -1);
    EXPECT_EQ(doc.Root().GetDouble("frac"), 1.5);
    EXPECT_EQ(doc.GetInt("event", -1), -1);
    EXPECT_TRUE(doc.Root().GetBool("ok"));
    const Json::Value& payload = doc.Get("payload");
    EXPECT_TRUE(payload.IsObject());
    EXPECT_EQ(payload.GetString("windowId"), "w1");
    EXPECT_TRUE(payload["list"].IsArray());
    EXPECT_EQ(payload["list"].Size(), 3u);
    EXPECT_EQ(payload["list"][2].AsInt(), 3);
    EXPECT_TRUE(payload["list"][3].IsNull());
    EXPECT_TRUE(doc.Get("missing").Get("deeper").IsNull());
    EXPECT_EQ(doc.Root().Keys().front(), "event");
}

TEST(JsonDocument, TypeTests) {
    struct Case {
        const char* text;
        Json::Type type;
        bool integer;
    };
    const Case cases[] = {
        {"null", Json::Type::Null, false},    {"true", Json::Type::Bool, false},
        {"-12", Json::Type::Number, true},    {"2.0", Json::Type::Number, true},
        {"2.5", Json::Type::Number, false},   {"18446744073709551615", Json::Type::Number, false},
        {"\"s\"", Json::Type::String, false}, {"[]", Json::Type::Array, false},
        {"{}", Json::Type::Object, false}};
    for (const Case& c : cases) {
        Json::Document doc = Json::Document::Parse(c.text);
        ASSERT_TRUE(doc.Ok()) << c.text;
        EXPECT_EQ(doc.Root().GetType(), c.type) << c.text;
        EXPECT_EQ(doc.Root().IsInteger(), c.integer) << c.text;
    }
}

TEST(JsonBuilder, BuildsAdHocObjectsInInsertionOrder) {
    Fixture::Inner inner{"n\xC3\xA9", 3};
    Json::Value frame = Json::Value::MakeObject()
                            .Set("action", "send")
                            .Set("windowId", 12)
                            .Set("flag", false)
                            .Set("payload", Json::ToValue(inner))
                            .Set("none", nullptr)
                            .Set("windowId", 13);  // replaces in place
    EXPECT_EQ(frame.Dump(), R"({"action":"send","windowId":13,"flag":false,"payload":{"name":"n)"
                            "\xC3\xA9"
                            R"(","count":3},"none":null})");
    Json::Value parsed;
    ASSERT_TRUE(Json::Parse(frame.Dump(), parsed).Ok());
    EXPECT_EQ(parsed, frame);
}

TEST(JsonValue, RawPayloadMapsIntoARecordLater) {
    Probe probe;
    ASSERT_TRUE(Json::FromJson(R"({"raw":{"name":"later","count":5,"extra":1}})", probe).Ok());
    Inner inner;
    ASSERT_TRUE(Json::FromValue(probe.raw, inner).Ok());
    EXPECT_EQ(inner.name, "later");
    EXPECT_EQ(inner.count, 5);

    std::vector<Inner> list;
    EXPECT_FALSE(Json::FromValue(probe.raw, list).Ok());  // an object is not a list
    Json::Value arr = Json::Value::MakeArray().Push(probe.raw).Push(7);
    ASSERT_TRUE(Json::FromValue(arr, list).Ok());
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(list[0].count, 5);
    EXPECT_EQ(list[1].name, "");
}

TEST(JsonValue, ToValueMatchesToJson) {
    Fixture::Ordered record;
    EXPECT_EQ(Json::ToValue(record).Dump(), Json::ToJson(record));
}

TEST(JsonValue, RepeatedKeyTakesThePlaceOfTheFirstAndEqualityIsReflexive) {
    Json::Value v;
    ASSERT_TRUE(Json::Parse(R"({"a":1,"b":2,"a":{"x":3},"b":null})", v).Ok());
    EXPECT_EQ(v.Dump(), R"({"a":{"x":3},"b":null})");
    EXPECT_EQ(v, v);
    Json::Value copy = v;
    EXPECT_EQ(copy, v);

    // Past the size where the builder switches from its filter to an index.
    std::string text = "{";
    for (int i = 0; i < 200; ++i) {
        text += "\"k" + std::to_string(i % 150) + "\":" + std::to_string(i) + ",";
    }
    text += "\"k0\":-1}";
    Json::Value big;
    ASSERT_TRUE(Json::Parse(text, big).Ok());
    EXPECT_EQ(big.Size(), 150u);
    EXPECT_EQ(big.GetInt("k0"), -1);
    EXPECT_EQ(big.GetInt("k149"), 149);
    EXPECT_EQ(big.GetInt("k10"), 160);
    EXPECT_EQ(big.Keys()[1], "k1");
    EXPECT_EQ(big, big);

    const Json::Value nan(std::nan(""));
    EXPECT_EQ(nan, nan);
}

// The record reader and the tree agree: reading text straight into a record
// gives what parsing it to a Value and mapping that gives.
TEST(JsonValue, RecordReaderAndTreeAgree) {
    const char* texts[] = {
        R"({"inner":{"name":"a"},"inner":{"count":2},"i":1,"i":"x"})",
        R"({"s":"a","s":5,"v":[1],"v":"no","items":[{"name":"a","name":null}]})",
        R"({"f":1e39,"d":-0,"l":9223372036854775808,"raw":{"a":1,"a":2}})",
        R"({"items":[{"count":1.0},{"count":-0.0}],"raw":[-0.0,1e39]})",
        R"({"\u0069":3,"zzz":{"i":4},"b":false,"b":null})",
    };
    for (const char* text : texts) {
        Probe direct;
        ASSERT_TRUE(Json::FromJson(text, direct).Ok()) << text;
        Json::Value tree;
        ASSERT_TRUE(Json::Parse(text, tree).Ok()) << text;
        Probe mapped;
        ASSERT_TRUE(Json::FromValue(tree, mapped).Ok()) << text;
        EXPECT_EQ(Json::ToJson(direct), Json::ToJson(mapped)) << text;
    }
}

TEST(JsonValue, NumbersBeyondInt64SurviveARoundTrip) {
    for (const char* text :
         {"[18446744073709551615]", "[123456789012345678901234567890]", "[-1e300,5e-324]"}) {
        Json::Value v;
        ASSERT_TRUE(Json::Parse(text, v).Ok()) << text;
        Json::Value back;
        ASSERT_TRUE(Json::Parse(v.Dump(), back).Ok()) << v.Dump();
        EXPECT_EQ(back, v) << text << " written as " << v.Dump();
        EXPECT_EQ(back[0].AsDouble(), v[0].AsDouble()) << v.Dump();
    }
}

TEST(JsonValue, NegativeZeroSurvivesARoundTrip) {
    for (const char* text : {"-0.0", "-0", "[-0.0]", R"({"d":-0})"}) {
        Json::Value v;
        ASSERT_TRUE(Json::Parse(text, v).Ok()) << text;
        Json::Value back;
        ASSERT_TRUE(Json::Parse(v.Dump(), back).Ok()) << text;
        EXPECT_EQ(back.Dump(), v.Dump()) << text;
        EXPECT_NE(v.Dump().find("-0.0"), std::string::npos) << v.Dump();
    }
    Probe probe;
    probe.d = -0.0;
    probe.f = -0.0f;
    Probe back;
    ASSERT_TRUE(Json::FromJson(Json::ToJson(probe), back).Ok());
    EXPECT_TRUE(std::signbit(back.d));
    EXPECT_TRUE(std::signbit(back.f));
    Probe viaTree;
    ASSERT_TRUE(Json::FromValue(Json::ToValue(probe), viaTree).Ok());
    EXPECT_TRUE(std::signbit(viaTree.d));
    EXPECT_TRUE(std::signbit(viaTree.f));
}

TEST(JsonDocument, TopLevelScalarsAndWhatFollowsThem) {
    struct Case {
        const char* text;
        bool ok;
    };
    const Case cases[] = {{"null", true},    {" true ", true}, {"\"s\"", true},       {"-1.5e3", true},
                          {"null x", false}, {"nul", false},   {"\"s\" x", false},    {"true x", false},
                          {"5 5", false},    {"[1,2", false},  {"{\"a\":1}}", false}, {"]", false}};
    for (const Case& c : cases) {
        Json::Document doc = Json::Document::Parse(c.text);
        EXPECT_EQ(doc.Ok(), c.ok) << c.text << ": " << doc.Error();
    }
    EXPECT_EQ(Json::Document::Parse("\"s\"").Root().AsString(), "s");
    EXPECT_EQ(Json::Document::Parse("-1.5e3").Root().AsDouble(), -1500.0);
}

// Strings are taken where they stand unless they hold an escape, which is looked
// for in blocks: an escape at a block's edge, or just past a short string's end,
// must decide the same way as anywhere else.
TEST(JsonRead, StringsWithAndWithoutEscapesAtEveryBlockEdge) {
    for (std::size_t length : {0u, 1u, 15u, 31u, 32u, 33u, 63u, 64u, 65u, 100u}) {
        std::vector<std::size_t> escapeAt{std::string::npos};
        for (std::size_t at : {0u, 30u, 31u, 32u, 33u, 63u, 64u}) {
            if (at < length) {
                escapeAt.push_back(at);
            }
        }
        if (length > 0) {
            escapeAt.push_back(length - 1);
        }
        for (std::size_t at : escapeAt) {
            std::string text = "{\"s\":\"", expected;
            for (std::size_t k = 0; k < length; ++k) {
                text += k == at ? "\\n" : std::string(1, static_cast<char>('a' + k % 26));
                expected += k == at ? '\n' : static_cast<char>('a' + k % 26);
            }
            text += "\",\"i\":1,\"r\":\"\\\\\"}";  // then a string that is only an escape
            Probe p;
            ASSERT_TRUE(Json::FromJson(text, p).Ok()) << text;
            EXPECT_EQ(p.s, expected) << text;
            EXPECT_EQ(p.i, 1) << text;
        }
    }
}

// A key is a field's only when it is the whole name: prefixes and extensions of
// field names (i, inner, items) are unknown keys.
TEST(JsonRead, KeysThatArePrefixesOrExtensionsOfFieldNamesAreUnknown) {
    Probe p;
    ASSERT_TRUE(
        Json::FromJson(R"({"in":{"s":"x"},"inne":5,"innerr":{},"item":[],"i":3,"ii":4,"":1})", p).Ok());
    EXPECT_EQ(p.i, 3);
    EXPECT_EQ(p.inner.name, "in");
    EXPECT_TRUE(p.items.empty());
}

// Field names of up to 15 bytes are compared sixteen bytes at a time: names on
// either side of that length, keys one byte shorter or longer, and a key that
// reaches its name only through an escape.
struct LongNames {
    std::int32_t abcdefg = 0;
    std::int32_t abcdefgh = 0;
    std::int32_t abcdefghijklmno = 0;
    std::int32_t abcdefghijklmnop = 0;
    std::int32_t abcdefghijklmnopq = 0;
};
EXPO_RECORD(LongNames, abcdefg, abcdefgh, abcdefghijklmno, abcdefghijklmnop, abcdefghijklmnopq)

TEST(JsonRead, KeysAroundTheLengthsComparedAtOnce) {
    struct Case {
        const char* text;
        std::array<std::int32_t, 5> expected;
    };
    const Case cases[] = {
        {R"({"abcdefg":1,"abcdefgh":2,"abcdefghijklmno":3,"abcdefghijklmnop":4,"abcdefghijklmnopq":5})",
         {1, 2, 3, 4, 5}},
        {R"({"abcdefghijklmnopq":5,"abcdefghijklmnop":4,"abcdefghijklmno":3,"abcdefgh":2,"abcdefg":1})",
         {1, 2, 3, 4, 5}},
        {R"({"abcdef":9,"abcdefgi":9,"abcdefghijklmn":9,"abcdefghijklmnoq":9,"abcdefghijklmnopqr":9})",
         {0, 0, 0, 0, 0}},
        {R"({"abcdefgh":2,"abcdefghijklmno":3,"abcdefghijklmnop":4})", {0, 2, 3, 4, 0}},
        {R"({"Abcdefg":9,"abcdefgH":9,"abcdefghijklmnO":9,"abcdefghijklmnoP":9})", {0, 0, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        for (bool inPlace : {false, true}) {
            LongNames r;
            const std::string held = InPlace(c.text);
            ASSERT_TRUE(inPlace ? Json::FromJson(held, r).Ok() : Json::FromJson(std::string_view(c.text), r).Ok())
                << c.text;
            EXPECT_EQ((std::array{r.abcdefg, r.abcdefgh, r.abcdefghijklmno, r.abcdefghijklmnop,
                                  r.abcdefghijklmnopq}),
                      c.expected)
                << c.text << (inPlace ? " (in place)" : "");
        }
    }
}

// A list that is the whole text is reserved from the length of its first element:
// uniform elements get about the room they need, and a short first element does
// not reserve more element storage than the text's own size.
TEST(JsonRead, AListIsReservedFromItsFirstElementWithinTheTextsSize) {
    auto element = [](int i) { return R"({"name":"element number )" + std::to_string(1000 + i) + R"(","count":7})"; };
    enum class Room { Snug, WithinText, Any };
    struct Case {
        const char* name;
        std::string first;
        std::string rest;  // each of the others
        Room room;         // Snug: at most two spare places; WithinText: no more storage than the text
    };
    const Case cases[] = {
        {"uniform", element(0), element(1), Room::Snug},
        {"short_first", "{}", element(1), Room::WithinText},
        {"long_first", element(0) + "  \n\n                                                       ", "{}", Room::Any},
    };
    for (const Case& c : cases) {
        constexpr int kCount = 2000;
        std::string text = "[" + c.first;
        for (int i = 1; i < kCount; ++i) {
            text += "," + c.rest;
        }
        text += "]";
        for (bool inPlace : {false, true}) {
            SCOPED_TRACE(std::string(c.name) + (inPlace ? " in place" : " from a copy"));
            std::vector<Inner> list;
            const std::string held = InPlace(text);
            ASSERT_TRUE(inPlace ? Json::FromJson(held, list).Ok() : Json::FromJson(std::string_view(text), list).Ok());
            ASSERT_EQ(list.size(), static_cast<std::size_t>(kCount));
            EXPECT_EQ(list.front().count, c.first == "{}" ? 0 : 7);
            EXPECT_EQ(list.back().count, c.rest == "{}" ? 0 : 7);
            EXPECT_EQ(list.back().name, c.rest == "{}" ? "" : "element number 1001");
            if (c.room == Room::Snug) {
                EXPECT_LE(list.capacity(), list.size() + 2);
            } else if (c.room == Room::WithinText) {
                EXPECT_LE(list.capacity() * sizeof(Inner), text.size());
            }
        }
    }
}

// The reader follows simdjson's own choice for the CPU: the AVX2 build where the CPU
// has AVX2, the plain one when SIMDJSON_FORCE_IMPLEMENTATION holds simdjson to its
// fallback (as the json.fallback_kernel run of this suite does), so that run really
// reads through the plain kernel.
TEST(JsonReader, RunsTheKernelTheCpuSuits) {
    const char* forced = std::getenv("SIMDJSON_FORCE_IMPLEMENTATION");
    if (forced) {
        if (std::string_view(forced) == "fallback") {
            EXPECT_EQ(Json::Detail::ReaderKernelName(), "fallback");
        }
        return;
    }
#if defined(__x86_64__)
    __builtin_cpu_init();
    const bool avx2 =
        __builtin_cpu_supports("avx2") && __builtin_cpu_supports("bmi") && __builtin_cpu_supports("pclmul");
    EXPECT_EQ(Json::Detail::ReaderKernelName(), avx2 ? "haswell" : "fallback");
#else
    EXPECT_EQ(Json::Detail::ReaderKernelName(), "fallback");
#endif
}

}  // namespace
