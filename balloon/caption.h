#pragma once

#include <QPoint>
#include <QSize>
#include <QString>

namespace balloon {

// How a caption shows: as a speech balloon, or as bold text across the picture (put at its
// bottom or its top when made).
enum class CaptionStyle { Balloon, BottomText, TopText };

// A text caption's colours: black letters with a white edge, or white with a black edge.
enum class TextEdge { White, Black };

// The styles and colourings by the names the picture's menu gives them.
template<typename T> struct Named
{
    const char *caption;
    T value;
};
inline constexpr Named<CaptionStyle> styleNames[] = {
    { "气球", CaptionStyle::Balloon },
    { "底部文字", CaptionStyle::BottomText },
    { "顶部文字", CaptionStyle::TopText },
};
inline constexpr Named<TextEdge> edgeNames[] = {
    { "黑字白边", TextEdge::White },
    { "白字黑边", TextEdge::Black },
};

// A caption as the user made it: what it says, how it shows, where, in the picture box's pixels,
// and the box's size then (the picture shows fitted in it). A balloon's tip is where its pointer
// points; a text's is the middle of its lines (kept on the picture when drawn).
struct Caption
{
    QString text;
    int placement = 0;
    QPoint tip;
    QSize box;
    CaptionStyle style = CaptionStyle::Balloon;
    TextEdge edge = TextEdge::White;

    bool isText() const { return style != CaptionStyle::Balloon; }
    bool operator==(const Caption &other) const = default;
};

} // namespace balloon
