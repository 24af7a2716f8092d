#pragma once

// The scrolling list of the preset browser: up to 512 cells of one size in columns filled top to
// bottom and left to right, a scroll bar of its own at the right edge, the selected and the
// hovered cell marked. A click on a cell selects it and reports it; a click on empty space
// reports with the empty-click mark set (the browser closes); Shift+wheel over the list steps the
// selection and reports it; the plain wheel, a drag of the thumb (a tenth as fast with Shift) and
// a Ctrl click on the bar scroll. The browser reads `selected`, the cell's item and the empty-click
// mark after each report. GUI thread only.

#include "ZUBCustomControl.h"

#include <cstdint>

class ZUBPresetCustomMenu : public ZUBCustomControl
{
public:
    static constexpr int32_t kMaxCells = 512;
    static constexpr int32_t kTextBytes = 64;
    static constexpr double kBarWidth = 16.0;
    static constexpr double kBarGap = 3.0;
    static constexpr double kWheelStep = 0.02; // of the scroll range, per wheel event
    static constexpr double kFineFactor = 0.1; // thumb movement per pointer movement with Shift

    struct Cell
    {
        ZUBRect rect; // content coordinates; empty for cells beyond the count
        int32_t item = -1;
    };

    // Lays itself out at once (with the base's items; a subclass lays out again with its own).
    ZUBPresetCustomMenu(const ZUBRect& rect, int32_t tag);

    // Stores the rectangle, lays out again (the scroll position returns to the top), then as the
    // base control.
    void setViewSize(const ZUBRect& rect) override;
    void draw(ZUBDrawContext* context) override;
    int32_t onMouseDown(ZUBPoint where, uint32_t buttons) override;
    int32_t onMouseMoved(ZUBPoint where, uint32_t buttons) override;
    int32_t onMouseUp(ZUBPoint where, uint32_t buttons) override;
    int32_t onMouseEntered(ZUBPoint where, uint32_t buttons) override;
    int32_t onMouseExited(ZUBPoint where, uint32_t buttons) override;
    bool onWheel(ZUBPoint where, float distance, uint32_t buttons) override;

    // All geometry from the control rectangle; the scroll state is reset; then refill.
    virtual void layout();
    // Rebuilds the items, places the cells, updates the scroll range and applies the position.
    // The base lists 512 items.
    virtual void refill();
    // The text of a cell into out (kTextBytes).
    virtual void getItemText(int32_t cell, char* out);

    // The item a cell shows, -1 for none (or no such cell).
    int32_t itemOf(int32_t cell) const;
    // Scrolls the selected cell into view (nothing without a selection).
    void revealSelected();
    // The scroll position 0 (top) .. 1 (bottom), applied to the thumb and the content.
    void setPosition(double p);

    int32_t selected = -1;
    bool emptyClick = false;

    int32_t getCount() const { return count; }
    int32_t getHover() const { return hover; }
    double getPosition() const { return position; }
    double getOffsetY() const { return offsetY; }
    int32_t getVisibleRows() const { return visibleRows; }
    int32_t getVisibleColumns() const { return visibleColumns; }
    int32_t getRowsPerColumn() const { return rowsPerColumn; }
    int32_t getCellWidth() const { return cellWidth; }
    const Cell& getCell(int32_t cell) const { return cells[cell]; }
    const ZUBRect& getListRect() const { return listRect; }
    const ZUBRect& getBarRect() const { return barRect; }
    const ZUBRect& getThumbRect() const { return thumbRect; }
    bool isDragging() const { return dragging; }
    bool isScrollHovered() const { return scrollHover; }
    const ZUBColour& getSelectionColour() const { return selectionColour; }

protected:
    // The items 0 .. n-1 in cells 0 .. n-1 (n cut to 0..kMaxCells), the rest none; then placed.
    void setItems(int32_t n);
    void placeCells();
    void updateScrollRange();
    void applyScroll();
    // The cell under a point of the control (content offset taken off), -1 for none.
    int32_t cellAt(ZUBPoint where) const;
    // The cell's rectangle as drawn now (moved by the content offset).
    ZUBRect shownRect(int32_t cell) const;
    bool isShown(const ZUBRect& rect) const;
    // Shift+wheel: the neighbouring cell, selected and reported.
    void stepSelection(float distance);

    ZUBRect listRect, barRect, thumbRect;
    int32_t cellWidth = 200;
    int32_t cellHeight = 20;
    double marginX = 4.0, marginY = 4.0;
    double textOffsetX = 5.0, textOffsetY = -1.0;
    double offsetX = 0.0, offsetY = 0.0;
    int32_t visibleRows = 1, visibleColumns = 1;
    int32_t rowsPerColumn = 0;
    int32_t count = 0;
    Cell cells[kMaxCells];
    int32_t hover = -1;
    double position = 0.0;
    double travel = 0.0;
    double offsetMin = 0.0, offsetMax = 0.0;
    double lastY = 0.0;
    uint32_t pressButtons = 0;
    bool dragging = false;
    bool scrollHover = false;
    double fineFactor = kFineFactor;
    ZUBColour selectionColour = makeZUBColour(0x32588dff);
};
