#include "app/core/MatrixFile.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <utility>
#include <vector>

namespace {

using Cells = std::vector<std::pair<int, int>>;

MatrixFile Layout(int cols, int lines, int order) {
    MatrixFile m;
    m.SetCol(cols);
    m.SetLine(lines);
    m.SetType(order);
    return m;
}

Cells Placed(const MatrixFile& m) {
    Cells out;
    for (int i = 0; i < m.GetCount(); ++i) {
        int col = 0, line = 0;
        std::string file;
        m.GetCell(i, col, line, file);
        out.emplace_back(col, line);
    }
    return out;
}

struct Cursor {
    int col, line, stepCol, stepLine;
    bool operator==(const Cursor&) const = default;
};

Cursor CursorOf(const MatrixFile& m) {
    return {m.GetCurCol(), m.GetCurLine(), m.GetStepCol(), m.GetStepLine()};
}

std::string Name(int i) {
    return "/img/" + std::to_string(i) + ".ir";
}

} // namespace

TEST(MatrixFile, ThreeByTwoFillsInEveryOrder) {
    const Cells expected[8] = {
        {{0, 1}, {1, 1}, {2, 1}, {0, 0}, {1, 0}, {2, 0}},
        {{0, 1}, {1, 1}, {2, 1}, {2, 0}, {1, 0}, {0, 0}},
        {{0, 0}, {1, 0}, {2, 0}, {0, 1}, {1, 1}, {2, 1}},
        {{0, 0}, {1, 0}, {2, 0}, {2, 1}, {1, 1}, {0, 1}},
        {{0, 1}, {0, 0}, {1, 1}, {1, 0}, {2, 1}, {2, 0}},
        {{0, 1}, {0, 0}, {1, 0}, {1, 1}, {2, 1}, {2, 0}},
        {{0, 0}, {0, 1}, {1, 0}, {1, 1}, {2, 0}, {2, 1}},
        {{0, 0}, {0, 1}, {1, 1}, {1, 0}, {2, 0}, {2, 1}},
    };
    for (int order = 0; order < 8; ++order) {
        MatrixFile m = Layout(3, 2, order);
        for (int i = 0; i < 6; ++i) {
            EXPECT_FALSE(m.IsFull()) << "order " << order;
            m.AddFile(Name(i));
        }
        EXPECT_TRUE(m.IsFull()) << "order " << order;
        EXPECT_EQ(Placed(m), expected[order]) << "order " << order;
    }
}

TEST(MatrixFile, SettingsEmptyTheLayoutAndResetTheCursor) {
    MatrixFile fresh;
    EXPECT_FALSE(fresh.IsValid());
    EXPECT_FALSE(fresh.IsFull());
    EXPECT_TRUE(fresh.IsShowIR());

    MatrixFile m = Layout(3, 2, MATRIX_ROWS_FROM_LAST);
    m.AddFile(Name(0));
    m.AddFile(Name(1));
    m.SetShowIR(false); // not a setting: leaves the cells alone
    EXPECT_EQ(m.GetCount(), 2);

    m.SetType(MATRIX_ROWS_FROM_FIRST);
    EXPECT_EQ(m.GetCount(), 0);
    EXPECT_EQ(CursorOf(m), (Cursor{0, 0, 1, 1}));
    m.SetType(MATRIX_COLS_FROM_LAST_SNAKE);
    EXPECT_EQ(CursorOf(m), (Cursor{0, 1, 1, -1}));

    m.AddFile(Name(0));
    m.SetLine(4);
    EXPECT_EQ(m.GetCount(), 0);
    EXPECT_EQ(CursorOf(m), (Cursor{0, 3, 1, -1}));
    m.AddFile(Name(0));
    m.SetCol(0);
    EXPECT_EQ(m.GetCount(), 0);
    EXPECT_FALSE(m.IsValid());
    EXPECT_FALSE(m.IsShowIR());
}

TEST(MatrixFile, RemoveLastPutsTheCursorBackOnTheFreedCell) {
    // Part way through a serpentine fill: the advance is undone.
    MatrixFile snake = Layout(3, 2, MATRIX_ROWS_FROM_FIRST_SNAKE);
    for (int i = 0; i < 4; ++i)
        snake.AddFile(Name(i));
    snake.RemoveLast();
    EXPECT_EQ(CursorOf(snake), (Cursor{2, 1, -1, 1}));
    snake.AddFile("again");
    EXPECT_EQ(Placed(snake).back(), std::make_pair(2, 1));

    // A full serpentine grid: the cursor goes to the freed cell.
    MatrixFile full = Layout(3, 2, MATRIX_ROWS_FROM_LAST_SNAKE);
    for (int i = 0; i < 6; ++i)
        full.AddFile(Name(i));
    full.RemoveLast();
    EXPECT_EQ(full.GetCount(), 5);
    EXPECT_EQ(CursorOf(full), (Cursor{0, 0, -1, -1}));
    full.AddFile("again");
    EXPECT_EQ(Placed(full).back(), std::make_pair(0, 0));

    // Past a full 3x3 grid files land on taken cells; removing one of those
    // puts the cursor on its cell.
    MatrixFile over = Layout(3, 3, MATRIX_ROWS_FROM_LAST);
    for (int i = 0; i < 11; ++i)
        over.AddFile(Name(i));
    EXPECT_EQ(over.GetCount(), 11);
    const Cells placed = Placed(over);
    EXPECT_EQ(placed[9], std::make_pair(0, 0));
    EXPECT_EQ(placed[10], std::make_pair(1, 0));
    over.RemoveLast();
    EXPECT_EQ(over.GetCurCol(), 1);
    EXPECT_EQ(over.GetCurLine(), 0);

    MatrixFile empty = Layout(2, 2, MATRIX_ROWS_FROM_LAST);
    empty.RemoveLast();
    EXPECT_EQ(empty.GetCount(), 0);
    EXPECT_EQ(CursorOf(empty), (Cursor{0, 1, 1, -1}));
}

// Every grid up to 5x5 in every order: a full fill takes each cell once, and
// a file added to a layout that was not full and then removed again leaves
// the cursor and its steps as they were, wherever the fill has got to.
TEST(MatrixFile, EveryOrderCoversTheGridAndRemoveUndoesAdd) {
    for (int order = 0; order < 8; ++order) {
        for (int cols = 1; cols <= 5; ++cols) {
            for (int lines = 1; lines <= 5; ++lines) {
                MatrixFile m = Layout(cols, lines, order);
                const int total = cols * lines;
                for (int i = 0; i < total; ++i) {
                    const Cursor before = CursorOf(m);
                    m.AddFile(Name(i));
                    m.RemoveLast();
                    ASSERT_EQ(CursorOf(m), before)
                        << "order " << order << ' ' << cols << 'x' << lines << " at " << i;
                    ASSERT_EQ(m.GetCount(), i);
                    m.AddFile(Name(i));
                }
                ASSERT_TRUE(m.IsFull());
                const Cells placed = Placed(m);
                const std::set<std::pair<int, int>> distinct(placed.begin(), placed.end());
                EXPECT_EQ(distinct.size(), static_cast<size_t>(total))
                    << "order " << order << ' ' << cols << 'x' << lines;
                for (const auto& [col, line] : placed) {
                    EXPECT_TRUE(col >= 0 && col < cols && line >= 0 && line < lines);
                }
            }
        }
    }
}

TEST(MatrixFile, CellLookups) {
    MatrixFile m = Layout(2, 2, MATRIX_ROWS_FROM_LAST);
    m.AddFile("a");
    m.AddCell("b", 0, 1); // same position as "a"; the cursor stays
    EXPECT_EQ(m.GetCurCol(), 1);

    std::string file = "stale";
    int col = 7, line = 7;
    EXPECT_FALSE(m.GetCell(-1, col, line, file));
    EXPECT_EQ(col, 0);
    EXPECT_EQ(line, 0);
    EXPECT_EQ(file, "");
    file = "stale";
    EXPECT_FALSE(m.GetCell(m.GetCount(), col, line, file));
    EXPECT_EQ(file, "");
    ASSERT_TRUE(m.GetCell(1, col, line, file));
    EXPECT_EQ(file, "b");

    EXPECT_TRUE(m.GetFileAt(0, 1, file));
    EXPECT_EQ(file, "a"); // the earlier of two cells on one position
    EXPECT_FALSE(m.GetFileAt(1, 1, file));
    EXPECT_EQ(file, "");
}

TEST(MatrixFile, UncheckedSettingsStaySafe) {
    // An unknown order leaves the cursor where it was and stacks the files.
    MatrixFile odd = Layout(2, 2, 9);
    odd.AddFile("a");
    odd.AddFile("b");
    EXPECT_EQ(Placed(odd), (Cells{{0, 1}, {0, 1}})); // the start cell of order 0 before
    odd.RemoveLast();
    EXPECT_EQ(odd.GetCount(), 1);

    // Counts whose product does not fit an int.
    MatrixFile huge = Layout(100000, 100000, 0);
    huge.AddFile("a");
    EXPECT_FALSE(huge.IsFull());
    MatrixFile negative = Layout(-3, 2, 0);
    negative.AddFile("a");
    EXPECT_FALSE(negative.IsFull());
    negative.RemoveLast();
    EXPECT_EQ(negative.GetCount(), 0);
}
