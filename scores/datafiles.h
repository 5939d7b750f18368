#pragma once

#include <array>
#include <cstddef>

#include "scores/highscores.h"

namespace corvale {

// The two data files, named without a folder: they are found in the current
// folder at each open.
inline constexpr const char* kScoresFileName = "corvale.dat";
inline constexpr const char* kBackFileName = "cardface.dat";

// "corvale.dat": ten records of 258 bytes, entry 1 first. A record is a
// length byte, 255 character bytes (the name, then zeros) and the score as
// a 16-bit little-endian two's complement number.
inline constexpr std::size_t kScoreRecordSize = 258;
inline constexpr int kScoreRecords = 10;
// "cardface.dat": one record of 256 bytes, the path as a length byte and
// 255 character bytes.
inline constexpr std::size_t kBackRecordSize = 256;

using ScoreRecord = std::array<unsigned char, kScoreRecordSize>;
using BackRecord = std::array<unsigned char, kBackRecordSize>;

ScoreRecord EncodeScore(const THighScore& entry);
THighScore DecodeScore(const ScoreRecord& record);
BackRecord EncodeBack(const ShortString& path);
ShortString DecodeBack(const BackRecord& record);

// Reads the ten entries from "corvale.dat" when it exists as an ordinary
// file; without one the table keeps what it holds. On a failure the entries
// before the failing record hold the file's values, the failing one the
// bytes that were read over what it held, and the rest stay; then the
// error is raised.
void LoadScores(TScores& scores);
// Replaces "corvale.dat" with the ten entries; the old file stays whole if
// anything fails.
void SaveScores(const TScores& scores);

// Reads the path from "cardface.dat". Returns false, changing nothing, when
// there is no such file; raises the error, changing nothing, on a failure.
bool LoadBackFile(ShortString& path);
// Replaces "cardface.dat" with the path.
void SaveBackFile(const ShortString& path);

}  // namespace corvale
