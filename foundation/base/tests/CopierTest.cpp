/*
 * Checks how a copier is chosen by type: arrays of plain elements share one per type, other types
 * get a new one, and nested arrays are refused.
 */
#include "foundation/base/ClassesX.Copier.h"

#include <gtest/gtest.h>

#include <vector>

TEST(Copier, ArraysShareOneCopierAndCopyIndependently)
{
    const auto copier = TCopier<std::vector<int>>::Default();
    EXPECT_EQ(copier, TCopier<std::vector<int>>::Default());
    const std::vector<int> source{1, 2, 3};
    std::vector<int> copy = copier->Copy(source);
    // Changing the copy must not reach the source, so the elements themselves have to be copied.
    copy[0] = 9;
    EXPECT_EQ(source[0], 1);

    auto list = TCopier<QList<double>>::Default()->Copy({1.5});
    EXPECT_EQ(list, QList<double>({1.5}));
}

TEST(Copier, OtherTypesGetANewCopierEachTime)
{
    const auto a = TCopier<QString>::Default();
    EXPECT_NE(a, TCopier<QString>::Default());
    EXPECT_EQ(a->Copy(QStringLiteral("x")), QStringLiteral("x"));
}

TEST(Copier, ArraysOfArraysAreRefused)
{
    try {
        // The refusal comes when the copier is requested, before anything is copied.
        TCopier<std::vector<QList<int>>>::Default();
        FAIL() << "no error";
    } catch (const Exception &error) {
        EXPECT_EQ(error.message(), QStringLiteral("Datentyp wird nicht unterstützt"));
    }
}
