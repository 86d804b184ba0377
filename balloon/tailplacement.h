#pragma once

#include <QPoint>

namespace balloon {

// Where the balloon's pointer sits: on one edge of the balloon, at one end of that edge or in its
// middle. As a number it is 3 × edge + end, with the edges and ends numbered as below.
class TailPlacement
{
public:
    enum Edge { Top, Left, Right, Bottom };
    enum End { LeftOrTop, Middle, RightOrBottom };

    constexpr TailPlacement(Edge edge, End end)
        : m_edge(edge)
        , m_end(end)
    {
    }
    // Any number stands for a placement: it is taken modulo the twelve there are.
    static constexpr TailPlacement fromValue(int value)
    {
        const int v = ((value % 12) + 12) % 12;
        return { Edge(v / 3), End(v % 3) };
    }

    constexpr int value() const { return 3 * m_edge + m_end; }
    constexpr Edge edge() const { return m_edge; }
    constexpr End end() const { return m_end; }
    constexpr bool onHorizontalEdge() const { return m_edge == Top || m_edge == Bottom; }
    // One pixel from the tip towards the balloon's body.
    constexpr QPoint inward() const
    {
        constexpr QPoint steps[] = { { 0, 1 }, { 1, 0 }, { -1, 0 }, { 0, -1 } };
        return steps[m_edge];
    }

    constexpr bool operator==(const TailPlacement &other) const = default;

private:
    Edge m_edge;
    End m_end;
};

// Where the pointer sits until the user picks another place: on the bottom edge, at its right.
inline constexpr TailPlacement DefaultPlacement { TailPlacement::Bottom,
                                                  TailPlacement::RightOrBottom };

// The eight placements the window offers, as its buttons show them from left to right: the
// caption names the edge first, then the end of that edge.
struct PlacementButton
{
    const char *name;
    const char *caption;
    TailPlacement placement;
};
inline constexpr PlacementButton placementButtons[] = {
    { "按钮5", "上左", { TailPlacement::Top, TailPlacement::LeftOrTop } },
    { "按钮6", "下左", { TailPlacement::Bottom, TailPlacement::LeftOrTop } },
    { "按钮8", "上右", { TailPlacement::Top, TailPlacement::RightOrBottom } },
    { "按钮7", "左上", { TailPlacement::Left, TailPlacement::LeftOrTop } },
    { "按钮12", "下右", { TailPlacement::Bottom, TailPlacement::RightOrBottom } },
    { "按钮11", "左下", { TailPlacement::Left, TailPlacement::RightOrBottom } },
    { "按钮10", "右上", { TailPlacement::Right, TailPlacement::LeftOrTop } },
    { "按钮9", "右下", { TailPlacement::Right, TailPlacement::RightOrBottom } },
};

} // namespace balloon
