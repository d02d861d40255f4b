// Key-value sets of the library for the unit tests: made with the object and
// destroyed with it, filled by chained puts that are each expected to
// succeed. A test that builds sets of one shape (a state reply, say) derives
// its own builder from TestSetOf, so that its shapes chain with the puts.
#pragma once

#include "ct_kvs.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

template <typename Self>
class TestSetOf {
public:
    TestSetOf() { EXPECT_EQ(CTkvs_Create(&handle, nullptr), CT_statusOK); }
    ~TestSetOf() { CTkvs_Destroy(handle, nullptr); }
    TestSetOf(const TestSetOf&) = delete;
    TestSetOf& operator=(const TestSetOf&) = delete;

    CTkvs_ct Handle() const { return handle; }
    operator CTkvs_ct() const { return handle; }

    Self& Symbol(CTkey key, CTkey value) { return Checked(CTkvs_PutSymbol(handle, key, value, nullptr)); }
    Self& UInt(CTkey key, CTuint32 value) { return Checked(CTkvs_PutUInt(handle, key, value, nullptr)); }
    Self& Int(CTkey key, CTint32 value) { return Checked(CTkvs_PutInt(handle, key, value, nullptr)); }
    Self& Bool(CTkey key, CTbool value) { return Checked(CTkvs_PutBool(handle, key, value, nullptr)); }
    Self& Status(CTkey key, CTstatus value) { return Checked(CTkvs_PutStatus(handle, key, value, nullptr)); }
    Self& String(CTkey key, const std::string& value) {
        return Checked(CTkvs_PutString(handle, key, value.c_str(), nullptr));
    }
    // An empty list is put as an array of no items.
    Self& UInts(CTkey key, const std::vector<CTuint32>& items) {
        static const CTuint32 none[1] = {0};
        return Checked(CTkvs_PutUIntArray(handle, key, items.empty() ? none : items.data(),
                                          static_cast<CTuint32>(items.size()), nullptr));
    }
    // Null items are kept as null; an empty list is an array of no items.
    Self& Items(CTkey key, const std::vector<const char*>& items) {
        static const char* const none[1] = {nullptr};
        return Checked(CTkvs_PutStringArray(handle, key, items.empty() ? none : items.data(),
                                            static_cast<CTuint32>(items.size()), nullptr));
    }
    Self& Strings(CTkey key, const std::vector<std::string>& texts) {
        std::vector<const char*> items;
        for (const std::string& text : texts) items.push_back(text.c_str());
        return Items(key, items);
    }

private:
    Self& Checked(CTstatus status) {
        EXPECT_EQ(status, CT_statusOK);
        return static_cast<Self&>(*this);
    }

    CTkvs_ct handle = 0;
};

// A set with no shapes of its own.
class TestSet : public TestSetOf<TestSet> {};
