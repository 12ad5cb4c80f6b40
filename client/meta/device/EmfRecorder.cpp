/*
 * Implements EmfRecorder over a State that holds the reference device, the page's EmfRecordBuffer,
 * the save stack and the table of written objects. Create calls only register objects in
 * d->objects, and mode setters and transforms change d->logical before syncModes runs. Every call
 * checks live() first and returns 0, false or the error value when it fails. The recording ends
 * once, through State::finish; close() then writes the bytes to the QSaveFile opened by create(),
 * and finish() returns them.
 */
#include "client/meta/device/EmfRecorderState.hpp"

#include <QLoggingCategory>

#include <algorithm>

// With QtWarningMsg as the threshold, the qCInfo messages below stay hidden unless the category is
// enabled.
Q_LOGGING_CATEGORY(lcRecorder, "marvisten.meta.recorder", QtWarningMsg)

namespace meta {

EmfRecorder::State::State(const ReferenceDevice& ref, const Rect& frame)
    : reference(ref)
    , buffer(ref, frame)
    , saves(buffer)
    , written(buffer, [this](std::uint32_t index) { return selected(index); })
{
}

bool EmfRecorder::State::finish()
{
    if (finished)
        return false;
    // finished is set before the failure check, so a failed page is not retried either.
    finished = true;
    if (buffer.failed())
        return false;
    // Pops every open level, the caller's and the clip's, updating emitted to what the outermost
    // level had.
    if (!saves.empty())
        saves.pop(saves.size(), emitted);
    // The stock objects are selected back before deleteAll, so none of the page's own objects is
    // still selected when its delete record is written. emitted changes only when the select
    // record was appended.
    if (emitted.pen != U_BLACK_PEN && append(selectobject_set(U_BLACK_PEN, buffer.handles())))
        emitted.pen = U_BLACK_PEN;
    if (emitted.brush != U_WHITE_BRUSH && append(selectobject_set(U_WHITE_BRUSH, buffer.handles())))
        emitted.brush = U_WHITE_BRUSH;
    if (emitted.font != U_SYSTEM_FONT && append(selectobject_set(U_SYSTEM_FONT, buffer.handles())))
        emitted.font = U_SYSTEM_FONT;
    written.deleteAll();
    return buffer.finish(written.highestIndex());
}

EmfRecorder::EmfRecorder(const ReferenceDevice& reference, const Rect& frame)
    : d(std::make_unique<State>(reference, frame))
{
}

EmfRecorder::~EmfRecorder() = default;

std::unique_ptr<EmfRecorder> EmfRecorder::create(const QString& path, const ReferenceDevice& reference,
                                                 const Rect& frame)
{
    auto file = std::make_unique<QSaveFile>(path);
    // Unbuffered: the page is written in one piece at close, and a buffered
    // QSaveFile commits an empty file when that last flush fails (a full disk).
    if (!file->open(QIODevice::WriteOnly | QIODevice::Unbuffered)) {
        qCInfo(lcRecorder) << "cannot create" << path << file->errorString();
        return nullptr;
    }
    auto recorder = std::make_unique<EmfRecorder>(reference, frame);
    // The QSaveFile, never committed, is dropped with the recorder, so the target file stays
    // untouched.
    if (recorder->d->buffer.failed())
        return nullptr;
    recorder->d->file = std::move(file);
    return recorder;
}

bool EmfRecorder::close()
{
    if (!d->file)
        return false;
    // Moving the file out first makes any later close() return false, even when this one fails.
    std::unique_ptr<QSaveFile> file = std::move(d->file);
    if (!d->finish()) {
        file->cancelWriting();
        return false;
    }
    const std::vector<std::uint8_t> data = d->buffer.bytes();
    // A short write cancels, so a partial page never replaces the target.
    if (file->write(reinterpret_cast<const char*>(data.data()), qint64(data.size())) != qint64(data.size())) {
        file->cancelWriting();
        return false;
    }
    if (!file->commit()) {
        qCInfo(lcRecorder) << "cannot write" << file->fileName() << file->errorString();
        return false;
    }
    return true;
}

bool EmfRecorder::tooLarge() const
{
    return d->buffer.tooLarge();
}

std::vector<std::uint8_t> EmfRecorder::finish()
{
    // Empty after close() as well, since State::finish runs only once.
    if (!d->finish())
        return {};
    return d->buffer.bytes();
}

// ---- objects ------------------------------------------------------------------

Handle EmfRecorder::createPen(std::int32_t style, std::int32_t width, Color color)
{
    return d->live() ? d->objects.createPen(style, width, color) : 0;
}

Handle EmfRecorder::createSolidBrush(Color color)
{
    return d->live() ? d->objects.createSolidBrush(color) : 0;
}

Handle EmfRecorder::createHatchBrush(std::int32_t hatch, Color color)
{
    return d->live() ? d->objects.createHatchBrush(hatch, color) : 0;
}

Handle EmfRecorder::createFont(const LogFont& font)
{
    if (!d->live())
        return 0;
    LogFont copy = font;
    // A name of U_LF_FACESIZE characters or more is cut to U_LF_FACESIZE - 1, leaving the field's
    // last slot for the terminating null. It is stored truncated, not refused.
    if (copy.faceName.size() >= U_LF_FACESIZE)
        copy.faceName.resize(U_LF_FACESIZE - 1);
    return d->objects.add(std::move(copy));
}

Handle EmfRecorder::createRectRgn(const Rect& box)
{
    return d->live() ? d->objects.add(rectRegion(box)) : 0;
}

Handle EmfRecorder::createEllipticRgn(const Rect& box)
{
    return d->live() ? d->objects.add(ellipticRegion(box)) : 0;
}

Handle EmfRecorder::createRoundRectRgn(const Rect& box, std::int32_t cornerWidth, std::int32_t cornerHeight)
{
    return d->live() ? d->objects.add(roundRectRegion(box, cornerWidth, cornerHeight)) : 0;
}

Handle EmfRecorder::createPolygonRgn(std::span<const Point> points, std::int32_t fillMode)
{
    return d->live() ? d->objects.createPolygonRgn(points, fillMode) : 0;
}

Handle EmfRecorder::createRegion(std::span<const Rect> rects)
{
    return d->live() ? d->objects.add(rectsRegion(rects)) : 0;
}

Handle EmfRecorder::selectObject(Handle h)
{
    return d->live() ? d->logical.selection.select(h, d->objects) : 0;
}

bool EmfRecorder::deleteObject(Handle h)
{
    return d->live() && d->objects.remove(h);
}

// ---- modes --------------------------------------------------------------------

std::int32_t EmfRecorder::setMapMode(std::int32_t mode)
{
    return d->changeMode(&DcModes::setMapMode, mode, MODE_ERROR);
}

std::int32_t EmfRecorder::setBkMode(std::int32_t mode)
{
    return d->changeMode(&DcModes::setBkMode, mode, MODE_ERROR);
}

std::int32_t EmfRecorder::setROP2(std::int32_t rop)
{
    return d->changeMode(&DcModes::setROP2, rop, MODE_ERROR);
}

std::int32_t EmfRecorder::setPolyFillMode(std::int32_t mode)
{
    return d->changeMode(&DcModes::setPolyFillMode, mode, MODE_ERROR);
}

Color EmfRecorder::setTextColor(Color color)
{
    return d->changeMode(&DcModes::setTextColor, color, CLR_INVALID);
}

Color EmfRecorder::setBkColor(Color color)
{
    return d->changeMode(&DcModes::setBkColor, color, CLR_INVALID);
}

bool EmfRecorder::setWorldTransform(const XForm& xform)
{
    if (!d->live())
        return false;
    d->logical.modes.xform = xform;
    d->syncModes();
    return true;
}

std::int32_t EmfRecorder::saveDC()
{
    // false marks a caller's save, unlike the clip saves pushed with true. The level returned
    // counts caller saves only, so clip brackets do not shift it.
    if (!d->live() || !d->saves.push(false, d->logical, d->emitted))
        return 0;
    return std::int32_t(std::min<std::size_t>(d->saves.callerLevels(), INT32_MAX));
}

bool EmfRecorder::restoreDC(std::int32_t level)
{
    if (!d->live())
        return false;
    const std::int64_t levels = std::int64_t(d->saves.callerLevels());
    // A negative level counts back from the top: with 3 levels, -1 gives 3, -3 gives 1, and -4
    // gives 0, which is rejected.
    const std::int64_t target = level > 0 ? level : levels + level + 1;
    if (level == 0 || target < 1 || target > levels)
        return false;
    // The stack index counts clip saves too. The state is read before the pop removes it, and with
    // 5 entries and index 2, three are popped.
    const std::size_t index = d->saves.indexOfCallerLevel(target);
    const LogicalState restored = d->saves.logicalAt(index);
    if (!d->saves.pop(d->saves.size() - index, d->emitted))
        return false;
    // The logical state is replaced only after the pop succeeded.
    d->logical = restored;
    d->syncModes();
    return true;
}

} // namespace meta
