// The shipped symbol table in the unit tests: where the data files lie, and
// the check that the table names a family's symbols.
#pragma once

#include "ct_types.h"
#include "vx_symbols.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <span>
#include <string>

// A file of the data folder: KALDER_TEST_DATA when CTest runs the tests,
// else the repository's data folder seen from its root.
inline std::string DataPath(const char* file) {
    const char* folder = std::getenv("KALDER_TEST_DATA");
    return std::string(folder != nullptr ? folder : "data") + "/" + file;
}

// A symbol as its family's header defines it, and its name in the table.
struct NamedSymbol {
    const char* name;
    CTkey value;
};

// Every symbol is in the shipped table under its name: the name reads as the
// symbol's value, and the value prints as the name.
inline void ExpectShippedTableNames(std::span<const NamedSymbol> symbols) {
    SymbolTable shipped;
    ASSERT_EQ(shipped.Load(DataPath("NXLSsym.tbl").c_str()).status, 1u);
    for (const NamedSymbol& symbol : symbols) {
        SCOPED_TRACE(symbol.name);
        CTkey value = 0;
        EXPECT_EQ(shipped.NameToSymbol(symbol.name, &value).status, 1u);
        EXPECT_EQ(value, symbol.value);
        const char* name = nullptr;
        EXPECT_EQ(shipped.SymbolToName(symbol.value, &name).status, 1u);
        EXPECT_STREQ(name, symbol.name);
    }
}
