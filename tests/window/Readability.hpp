#pragma once
// How readable a list is in the window's skin, measured on its pixels.

#include <QAbstractItemView>
#include <QColor>
#include <QComboBox>
#include <QImage>
#include <QTest>

#include <algorithm>
#include <cmath>
#include <map>

/// WCAG's contrast ratio of two colours: 1 for equal ones, 21 for black on white.
inline double contrast(const QColor& a, const QColor& b)
{
    auto luminance = [](const QColor& c) {
        auto channel = [](double v) { return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4); };
        return 0.2126 * channel(c.redF()) + 0.7152 * channel(c.greenF()) + 0.0722 * channel(c.blueF());
    };
    const double la = luminance(a), lb = luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

/// The highlighted row of a list's drop-down as drawn: its most frequent
/// colour (the background) and the strongest contrast of any of its
/// pixels (the text) to it.
struct Highlight {
    QColor background;
    double textContrast = 1;
};

/// Opens list's drop-down, highlights row and measures it on the drop-down's
/// pixels; the drop-down is closed again.
inline Highlight measureHighlight(QComboBox* list, int row)
{
    list->showPopup();
    QAbstractItemView* items = list->view();
    if (!QTest::qWaitFor([items] { return items->isVisible(); }))
        return {};
    const QModelIndex index = items->model()->index(row, 0);
    items->setCurrentIndex(index);
    const QImage picture = items->viewport()->grab().toImage();
    const QRect rect = items->visualRect(index).intersected(picture.rect());
    std::map<QRgb, int> counts;
    for (int y = rect.top(); y <= rect.bottom(); ++y)
        for (int x = rect.left(); x <= rect.right(); ++x)
            ++counts[picture.pixel(x, y)];
    list->hidePopup();
    if (counts.empty())
        return {};
    Highlight measured;
    measured.background = std::max_element(counts.begin(), counts.end(), [](const auto& a, const auto& b) {
                              return a.second < b.second;
                          })->first;
    for (const auto& [pixel, count] : counts)
        measured.textContrast = std::max(measured.textContrast, contrast(QColor(pixel), measured.background));
    return measured;
}
