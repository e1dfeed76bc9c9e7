/*
 * Turns records into JSON text and back, driven by the field list that each record declares.
 * `Form` is chosen by a field's type and calls itself for optionals, lists and nested records, so
 * one call at the top walks the whole value. Decoding screens the raw text, parses it and then
 * reads the fields; a value of the wrong shape ends in a `JSONError` unless the record tolerates
 * it for that field.
 */
#include "LumivarCore/wire/JSONWire.h"

#include "Base/Base64.h"
#include "LumivarCore/wire/Auth.h"
#include "LumivarCore/wire/Bye.h"
#include "LumivarCore/wire/Hello.h"
#include "LumivarCore/wire/InputEvent.h"
#include "LumivarCore/wire/ProbeResult.h"
#include "LumivarCore/wire/ReceiverOptions.h"
#include "LumivarCore/wire/ReceiverStats.h"
#include "LumivarCore/wire/ReceiverUpdateWire.h"
#include "LumivarCore/wire/SenderStats.h"
#include "LumivarCore/wire/StreamConfig.h"
#include "LumivarCore/wire/Welcome.h"

#include <fmt/core.h>
#include <nlohmann/json.hpp>

#include <cmath>
#include <concepts>
#include <utility>

namespace lumivar::JSONWire {
namespace {

using Json = nlohmann::json;

/// Far beyond any record, and small enough that a payload of nothing but brackets costs no memory.
constexpr int maxDepth = 512;

void require(bool condition, const char* problem) {
    if (!condition) throw JSONError(problem);
}

/// Refuses what the parser would put up with: endless nesting, and a NUL byte, which it takes for the end.
void screen(std::string_view text) {
    require(text.find('\0') == std::string_view::npos, "not JSON");
    // Brackets inside strings do not count. The depth may fall below zero on a stray closing
    // bracket, but the parser refuses such text at that point anyway.
    int depth = 0;
    bool inString = false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char symbol = text[i];
        if (symbol == '"') {
            inString = !inString;
        } else if (inString) {
            // The escaped symbol is passed over, so that the quote in "a\"[" does not end the
            // string and the bracket after it is not counted.
            if (symbol == '\\') ++i;
        } else if (symbol == '[' || symbol == '{') {
            // 512 open levels pass, and the 513th throws before the parser has seen the text.
            require(++depth <= maxDepth, "nested too deeply");
        } else if (symbol == ']' || symbol == '}') {
            --depth;
        }
    }
}

/// The JSON form of one type of field: `static Json write(const T&)` and `static T read(const Json&)`.
template <class T>
struct Form;

template <>
struct Form<bool> {
    static Json write(bool value) { return value; }

    static bool read(const Json& json) {
        require(json.is_boolean(), "not a boolean");
        return json.get<bool>();
    }
};

// Serves integers of any width; `bool` is integral too, but its full specialization above wins.
template <std::integral Integer>
struct Form<Integer> {
    static Json write(Integer value) { return value; }

    static Integer read(const Json& json) {
        // Asked first because `is_number_integer` is true for unsigned numbers as well, and those
        // above 2^63 - 1 would turn negative as `int64_t`.
        if (json.is_number_unsigned()) return narrow(json.get<std::uint64_t>());
        if (json.is_number_integer()) return narrow(json.get<std::int64_t>());

        // Written as 2.0 or 2e3, or beyond 64 bits. The bounds are open because such a number may round onto them.
        require(json.is_number_float(), "not a number");
        const auto value = json.get<double>();
        require(value == std::trunc(value), "not a whole number");
        // -9223372036854775809 does not fit 64 bits, is parsed as a double and rounds to exactly
        // -2^63. A closed bound would let it in as a different number.
        require(value > -0x1p63 && value < 0x1p64, "out of range");
        // Within the bounds, negative values fit `int64_t` and the others `uint64_t`, so neither
        // cast overflows.
        return value < 0 ? narrow(static_cast<std::int64_t>(value)) : narrow(static_cast<std::uint64_t>(value));
    }

    static Integer narrow(std::integral auto value) {
        // `std::in_range` compares by value across signedness: -1 is refused for an unsigned
        // field, and 70000 for a 16-bit one such as `keyCode`.
        require(std::in_range<Integer>(value), "out of range");
        return static_cast<Integer>(value);
    }
};

template <>
struct Form<double> {
    static Json write(double value) {
        // JSON has no NaN or infinity; the library would write null, which a plain number field
        // refuses on the way back.
        require(std::isfinite(value), "not finite");
        return value;
    }

    static double read(const Json& json) {
        // Whole numbers count too, so 1 reads as 1.0.
        require(json.is_number(), "not a number");
        return json.get<double>();
    }
};

template <>
struct Form<std::string> {
    static Json write(const std::string& text) { return text; }

    // Returns a reference into `json`, so it must be copied or used up while the document lives.
    static const std::string& read(const Json& json) {
        require(json.is_string(), "not a text");
        return json.get_ref<const std::string&>();
    }
};

template <>
struct Form<Bytes> {
    static Json write(const Bytes& bytes) { return Base64::encode(bytes); }

    static Bytes read(const Json& json) {
        const auto bytes = Base64::decode(Form<std::string>::read(json));
        require(bytes.has_value(), "not Base64");
        return *bytes;
    }
};

// Enums travel as their texts, such as "keyDown", so reordering the cases together with their
// texts leaves the wire unchanged.
template <TextEnum Enum>
struct Form<Enum> {
    static Json write(Enum value) { return rawValue(value); }

    static Enum read(const Json& json) {
        const auto value = fromRawValue<Enum>(Form<std::string>::read(json));
        require(value.has_value(), "not a known case");
        return *value;
    }
};

/// Null stands for an absent field. A record leaves such a member out, and reads a missing member as null.
template <class Value>
struct Form<std::optional<Value>> {
    static Json write(const std::optional<Value>& value) { return value ? Form<Value>::write(*value) : Json(); }

    static std::optional<Value> read(const Json& json) {
        if (json.is_null()) return std::nullopt;
        return Form<Value>::read(json);
    }
};

template <class Element>
struct Form<std::vector<Element>> {
    static Json write(const std::vector<Element>& elements) {
        Json list = Json::array();
        for (const Element& element : elements)
            list.push_back(Form<Element>::write(element));
        return list;
    }

    static std::vector<Element> read(const Json& json) {
        require(json.is_array(), "not a list");
        std::vector<Element> elements;
        for (const Json& element : json)
            elements.push_back(Form<Element>::read(element));
        return elements;
    }
};

// Null for a missing key, so that absent and explicit null take one path. The static value keeps
// the returned reference valid after the call.
const Json& member(const Json& object, std::string_view key) {
    static const Json null;
    const auto found = object.find(key);
    return found == object.end() ? null : *found;
}

template <Record T>
struct Form<T> {
    static Json write(const T& record) {
        Json object = Json::object();
        forEachField(record, [&]<class Field>(std::string_view key, const Field& field) {
            // Only null is left out; false, 0 and empty texts are written.
            if (Json json = Form<Field>::write(field); !json.is_null()) object[key] = std::move(json);
        });
        return object;
    }

    static T read(const Json& object) {
        require(object.is_object(), "not an object");
        T record;
        // Walks the record's own fields, so members that it does not know are ignored.
        forEachField(record, [&]<class Field>(std::string_view key, Field& field) {
            const Json& json = member(object, key);
            // The field keeps its default. A strict field goes on with the null: an optional reads
            // it as none, any other form throws.
            if (json.is_null() && reading(key) != Reading::strict) return;
            try {
                field = Form<Field>::read(json);
            } catch (const JSONError& error) {
                // For `Bye`, an unknown text in `power` is swallowed and leaves it empty, while a
                // missing `reason` throws "reason: not a text". Nested records each put their key
                // in front, giving a path to the culprit.
                if (reading(key) != Reading::mayBeInvalid) throw JSONError(fmt::format("{}: {}", key, error.what()));
            }
        });
        return record;
    }

    // A record without its own `reading` is strict in every field.
    static constexpr Reading reading(std::string_view key) {
        if constexpr (requires { T::reading(key); }) {
            return T::reading(key);
        } else {
            return Reading::strict;
        }
    }
};

} // namespace

template <Record T>
Bytes encode(const T& record) {
    // A host or screen name need not be UTF-8 here, and a stray byte in one must not cost the whole message.
    return Bytes::copy(Form<T>::write(record).dump(-1, ' ', false, Json::error_handler_t::replace));
}

template <Record T>
T decode(const Bytes& payload) {
    // Must come before the parse, whose nesting it bounds.
    screen(payload.text());
    // Without exceptions a syntax error yields a discarded value, which the next line turns into
    // the same `JSONError` as other failures.
    const Json json = Json::parse(payload.text(), nullptr, /*allow_exceptions=*/false);
    require(!json.is_discarded(), "not JSON");
    return Form<T>::read(json);
}

// The templates are defined here and not in a header, so a record type that is encoded or decoded
// on its own needs a line below, or its callers do not link. One that occurs only as a field needs
// none.
#define LUMIVAR_CODED(T)                                                                                               \
    template Bytes encode(const T&);                                                                                   \
    template T decode(const Bytes&)

LUMIVAR_CODED(AuthProof);
LUMIVAR_CODED(Bye);
LUMIVAR_CODED(HandoverNonce);
LUMIVAR_CODED(Hello);
LUMIVAR_CODED(InputEvent);
LUMIVAR_CODED(PairConfirm);
LUMIVAR_CODED(PixelSize);
LUMIVAR_CODED(ProbeResult);
LUMIVAR_CODED(ReceiverOptions);
LUMIVAR_CODED(ReceiverOptionsChange);
LUMIVAR_CODED(ReceiverStats);
LUMIVAR_CODED(ReceiverUpdateWire::Header);
LUMIVAR_CODED(ReceiverUpdateWire::Outcome);
LUMIVAR_CODED(SenderStats);
LUMIVAR_CODED(StreamConfig);
LUMIVAR_CODED(Welcome);

} // namespace lumivar::JSONWire
