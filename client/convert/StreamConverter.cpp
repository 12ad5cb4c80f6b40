#include "client/convert/StreamConverter.hpp"

#include <algorithm>
#include <condition_variable>
#include <deque>
#include <exception>
#include <memory>
#include <mutex>
#include <new>
#include <string>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>

namespace convert {
namespace {

constexpr std::size_t kReadBytes = 256 << 10;
// Text beyond a piece's length that a cut may need to see (phrases across it,
// a known character after it) before the search for it begins.
constexpr std::size_t kLookahead = 256;
constexpr std::string_view kCrLf = "\r\n";

// One piece on its way from the reader through a converting thread to the writer.
struct Piece {
    enum class Stage { Free, Queued, Converting, Converted };
    Stage stage = Stage::Free;
    std::uint64_t index = 0;
    std::u16string source;
    std::uint64_t syllablesBefore = 0;
    // The output bytes: [0, split) and [split, textEnd) the piece's text, with
    // the character cells carried from earlier pieces between them when a line
    // ends in it (lineEnds); [textEnd, size) the cells it carries on.
    std::unique_ptr<char[]> bytes;
    std::size_t capacity = 0;
    std::size_t split = 0;
    std::size_t textEnd = 0;
    std::size_t size = 0;
    bool lineEnds = false;
    std::size_t unencodable = 0;
};

// Removes typed "@$" from a text that arrives in pieces, as
// removeSyllableMarks does from a whole one: an '@' at the end of a piece
// waits for the next character.
class MarkRemover {
public:
    void append(std::u16string_view text, std::u16string& out)
    {
        for (const char16_t c : text) {
            if (heldAt_) {
                heldAt_ = false;
                if (c == u'$')
                    continue;
                out.push_back(u'@');
            }
            if (c == u'@')
                heldAt_ = true;
            else
                out.push_back(c);
        }
    }
    void finish(std::u16string& out)
    {
        if (std::exchange(heldAt_, false))
            out.push_back(u'@');
    }

private:
    bool heldAt_ = false;
};

// Thrown inside the reader when another thread has failed: the reader stops,
// and the other thread's exception is the one reported.
struct Stopped {};

class Pipeline {
public:
    Pipeline(const Converter& converter, const ConvertOptions& options, const StreamSettings& settings,
             const ByteSource& read, const ByteSink& write)
        : converter_(converter)
        , options_(options)
        , settings_(settings)
        , read_(read)
        , write_(write)
        , carriesCells_(options.layout == Layout::PinyinAbove && options.hanziOnly)
        , joinsLines_(options.layout == Layout::PinyinAbove && !options.hanziOnly)
    {
    }

    StreamReport run()
    {
        const unsigned threads =
            settings_.threads > 0 ? settings_.threads : std::max(1u, std::thread::hardware_concurrency());
        pieces_.resize(2 * threads + 2); // every thread busy and the next pieces ready
        for (std::size_t i = 0; i < pieces_.size(); ++i)
            free_.push_back(i);
        std::vector<std::thread> workers;
        try {
            startWorkers(workers, threads);
            readInput();
        } catch (const Stopped&) {
        } catch (...) {
            fail(std::current_exception());
        }
        {
            std::lock_guard lock(mutex_);
            inputEnded_ = true;
        }
        changed_.notify_all();
        for (std::thread& worker : workers)
            worker.join();
        if (error_)
            std::rethrow_exception(error_);
        return report_;
    }

private:
    // Inside run's try, so that the threads already started are stopped and
    // joined when one more cannot start.
    void startWorkers(std::vector<std::thread>& workers, unsigned threads)
    {
        try {
            workers.reserve(threads + 1);
            for (unsigned i = 0; i < threads; ++i)
                workers.emplace_back([this] { convertPieces(); });
            workers.emplace_back([this] { writePieces(); });
        } catch (const std::system_error& error) {
            // A thread's stack is memory: under a memory limit it is what
            // runs out first.
            if (error.code() == std::errc::resource_unavailable_try_again)
                throw std::bad_alloc();
            throw;
        }
    }

    void fail(std::exception_ptr error)
    {
        {
            std::lock_guard lock(mutex_);
            if (!error_)
                error_ = error;
        }
        changed_.notify_all();
    }

    // --- reader (the calling thread) ---

    void readInput()
    {
        InputDecoder decoder(settings_.inputEncoding);
        MarkRemover marks;
        const auto buffer = std::make_unique_for_overwrite<char[]>(kReadBytes);
        std::u16string decoded;
        bool sawText = false;
        for (bool more = true; more;) {
            const std::size_t got = read_(buffer.get(), kReadBytes);
            more = got > 0;
            decoded.clear();
            if (more)
                decoder.decode(std::string_view(buffer.get(), got), decoded);
            else
                decoder.finish(decoded);
            sawText = sawText || !decoded.empty();
            pending_.erase(0, start_);
            start_ = 0;
            if (options_.hanziOnly) {
                applyHanziFilter(decoded, pending_);
            } else {
                marks.append(decoded, pending_);
                if (!more)
                    marks.finish(pending_);
            }
            cutPieces(!more);
        }
        report_.inputEncoding = decoder.encoding();
        report_.replacedBytes = decoder.replacedBytes();
        const std::u16string_view rest = std::u16string_view(pending_).substr(start_);
        if (rest.size() > settings_.maxStretch)
            throw StretchTooLong(settings_.maxStretch);
        // As convertInput: a text that the filter empties converts nothing;
        // without the filter any text converts, even one of typed marks only.
        if (!rest.empty() || (!options_.hanziOnly && sawText && dispatched_ == 0))
            dispatch(rest);
    }

    void cutPieces(bool atEnd)
    {
        const std::size_t pieceLength = std::max<std::size_t>(settings_.pieceLength, 1);
        for (;;) {
            const std::u16string_view text = std::u16string_view(pending_).substr(start_);
            if (text.size() <= pieceLength || (!atEnd && text.size() < searchAt_))
                return;
            const Converter::CutSearch search = converter_.nextCut(text, std::max(pieceLength, resumeAt_), options_);
            if (search.cut) {
                dispatch(text.substr(0, *search.cut));
                start_ += *search.cut;
                resumeAt_ = 0;
                searchAt_ = pieceLength + kLookahead;
                continue;
            }
            if (text.size() > settings_.maxStretch)
                throw StretchTooLong(settings_.maxStretch);
            // Search again once the text has grown by a good part: a long
            // stretch without a cut is then searched a few times, not once
            // for every read.
            resumeAt_ = search.resumeAt;
            searchAt_ = text.size() + std::max(pieceLength, text.size() / 4);
            if (atEnd)
                return;
        }
    }

    void dispatch(std::u16string_view source)
    {
        std::size_t slot;
        {
            std::unique_lock lock(mutex_);
            changed_.wait(lock, [&] { return error_ || !free_.empty(); });
            if (error_)
                throw Stopped();
            slot = free_.back();
            free_.pop_back();
        }
        Piece& piece = pieces_[slot];
        piece.source.assign(source);
        piece.syllablesBefore = syllablesBefore_;
        if (options_.hanziOnly)
            syllablesBefore_ += converter_.syllablesIn(source);
        {
            std::lock_guard lock(mutex_);
            piece.index = dispatched_++;
            piece.stage = Piece::Stage::Queued;
            queued_.push_back(slot);
        }
        changed_.notify_all();
    }

    // --- converting threads ---

    void convertPieces()
    {
        ConversionBuffers buffers;
        for (;;) {
            std::size_t slot;
            {
                std::unique_lock lock(mutex_);
                changed_.wait(lock, [&] { return error_ || !queued_.empty() || inputEnded_; });
                if (error_ || queued_.empty())
                    return;
                slot = queued_.front();
                queued_.pop_front();
                pieces_[slot].stage = Piece::Stage::Converting;
            }
            try {
                convert(pieces_[slot], buffers);
            } catch (...) {
                fail(std::current_exception());
                return;
            }
            {
                std::lock_guard lock(mutex_);
                pieces_[slot].stage = Piece::Stage::Converted;
            }
            changed_.notify_all();
        }
    }

    void convert(Piece& piece, ConversionBuffers& buffers) const
    {
        const PieceLayout layout = converter_.convertPiece(piece.source, options_, piece.syllablesBefore, buffers);
        applyLetterCase(layout.text, options_.letterCase);
        applyLetterCase(layout.lineCells, options_.letterCase);
        const bool gbk = settings_.outputEncoding == TextEncoding::Gbk;
        const std::size_t needed = (layout.text.size() + layout.lineCells.size()) * (gbk ? 2 : 3);
        if (needed > piece.capacity) {
            piece.bytes = std::make_unique_for_overwrite<char[]>(needed);
            piece.capacity = needed;
        }
        piece.size = 0;
        piece.unencodable = 0;
        const auto encode = [&](std::u16string_view text) {
            char* out = piece.bytes.get() + piece.size;
            piece.size += gbk ? encodeGbk(text, out, piece.unencodable) : encodeUtf8(text, out);
        };
        const std::u16string_view text(layout.text.data(), layout.text.size());
        piece.lineEnds = layout.carriedCellsAt != PieceLayout::kNoLineEnd;
        encode(text.substr(0, piece.lineEnds ? layout.carriedCellsAt : text.size()));
        piece.split = piece.size;
        if (piece.lineEnds)
            encode(text.substr(layout.carriedCellsAt));
        piece.textEnd = piece.size;
        encode(std::u16string_view(layout.lineCells.data(), layout.lineCells.size()));
    }

    // --- writer ---

    void writePieces()
    {
        try {
            for (;;) {
                Piece* next = nullptr;
                {
                    std::unique_lock lock(mutex_);
                    changed_.wait(lock, [&] {
                        next = converted(written_);
                        return error_ || next || (inputEnded_ && written_ == dispatched_);
                    });
                    if (error_ || !next)
                        break;
                }
                writePiece(*next);
                {
                    std::lock_guard lock(mutex_);
                    next->stage = Piece::Stage::Free;
                    free_.push_back(static_cast<std::size_t>(next - pieces_.data()));
                    ++written_;
                }
                changed_.notify_all();
            }
            std::lock_guard lock(mutex_);
            if (error_)
                return;
        } catch (...) {
            fail(std::current_exception());
            return;
        }
        try {
            // The last line's character cells end the text.
            if (!carriedCells_.empty()) {
                write(kCrLf);
                write(carriedCells_);
            }
        } catch (...) {
            fail(std::current_exception());
        }
    }

    // The converted piece of that index, if there is one yet; under the lock.
    Piece* converted(std::uint64_t index)
    {
        for (Piece& piece : pieces_) {
            if (piece.stage == Piece::Stage::Converted && piece.index == index)
                return &piece;
        }
        return nullptr;
    }

    void writePiece(const Piece& piece)
    {
        const std::string_view bytes(piece.bytes.get(), piece.size);
        if (joinsLines_ && piece.index > 0)
            write(kCrLf);
        write(bytes.substr(0, piece.split));
        if (piece.lineEnds) {
            write(carriedCells_);
            carriedCells_.clear();
        }
        write(bytes.substr(piece.split, piece.textEnd - piece.split));
        if (carriesCells_)
            carriedCells_.append(bytes.substr(piece.textEnd));
        report_.unencodable += piece.unencodable;
        ++report_.pieces;
    }

    void write(std::string_view bytes)
    {
        if (!bytes.empty())
            write_(bytes);
    }

    const Converter& converter_;
    const ConvertOptions options_;
    const StreamSettings settings_;
    const ByteSource& read_;
    const ByteSink& write_;
    const bool carriesCells_; // PinyinAbove with the filter: lines run over pieces
    const bool joinsLines_;   // PinyinAbove without it: pieces follow each other after CR LF

    std::mutex mutex_;
    std::condition_variable changed_;
    std::vector<Piece> pieces_;
    std::vector<std::size_t> free_;
    std::deque<std::size_t> queued_;
    std::uint64_t dispatched_ = 0;
    std::uint64_t written_ = 0;
    bool inputEnded_ = false;
    std::exception_ptr error_;

    // The reader's own state.
    std::u16string pending_; // source text not yet in a piece, from start_ on
    std::size_t start_ = 0;
    std::size_t resumeAt_ = 0;
    std::size_t searchAt_ = 0;
    std::uint64_t syllablesBefore_ = 0;

    // The writer's own state, and the report it completes.
    std::string carriedCells_;
    StreamReport report_;
};

} // namespace

StretchTooLong::StretchTooLong(std::size_t maxStretch)
    : std::runtime_error("a stretch of text without a place to cut is too long")
    , maxStretch_(maxStretch)
{
}

StreamReport convertStream(const Converter& converter, const ConvertOptions& options,
                           const StreamSettings& settings, const ByteSource& read, const ByteSink& write)
{
    return Pipeline(converter, options, settings, read, write).run();
}

} // namespace convert
