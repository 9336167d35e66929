// table_test.h - a table of cases run as a parameterised test over an
// existing fixture, each case named by its row:
//
//     struct Stage { const char* name; const char* fault; int32_t expected; };
//     using StageTest = TableTest<BringUpTest, Stage>;
//     TEST_P(StageTest, StopsTheBringUp) { const Stage& c = GetParam(); ... }
//     INSTANTIATE_TEST_SUITE_P(Stages, StageTest, testing::Values(Stage{"Pci", ...}), CaseName());
#ifndef TVLO_TESTS_TABLE_TEST_H
#define TVLO_TESTS_TABLE_TEST_H

#include <string>

#include <gtest/gtest.h>

template <class Fixture, class Row>
class TableTest : public Fixture, public testing::WithParamInterface<Row> {};

// The name of a case: its row's `name` (letters, digits and underscores).
struct CaseName {
    template <class Row>
    std::string operator()(const testing::TestParamInfo<Row>& info) const
    {
        return info.param.name;
    }
};

#endif // TVLO_TESTS_TABLE_TEST_H
