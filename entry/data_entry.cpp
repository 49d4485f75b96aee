// The data entry's menu, resume rules, table-entry screen and sections.
//
// Every statement that can fail (a screen write, a keyboard read, a file
// operation, a 16-bit result) names its own line here: the fatal error
// report of the data entry gives that line, so all of them stay in this
// one source.
#include "entry/data_entry.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <limits>
#include <string>
#include <type_traits>

#include "platform/terminal/line_mode.h"
#include "shared/program_stop.h"

namespace frame::entry {

namespace {

namespace mr = model_records;
using Where = SourceLine;

// Runs one statement; a run-time error that it raises is raised again as
// the error of the statement's own line.
template <typename Body>
void Attributed(const Where& where, Body&& body) {
  try {
    body();
  } catch (const RunTimeError& error) {
    throw RunTimeError(error.code(), error.statement(), error.unitName(), where).withMessage(error.message());
  }
}

// A result of the data entry's 16-bit arithmetic on a count of a file;
// beyond 16 bits it is an integer overflow, reported on that file.
std::int32_t Checked16(std::int32_t value, const char* file, Where where = Where::current()) {
  if (value < std::numeric_limits<std::int16_t>::min() || value > std::numeric_limits<std::int16_t>::max()) {
    throw RunTimeError(code::kIntegerOverflow, Statement::Read, file, where);
  }
  return value;
}

// ------------------------------------------------------------ statements

void Show(DataEntry& e, const RecordLayout& layout, const Items& items = {}, Where where = Where::current()) {
  Attributed(where, [&] { RecordWriter::write(e.units, kConsole, layout, items); });
}

void Ask(DataEntry& e, const RecordLayout& layout, const Items& items, Where where = Where::current()) {
  Attributed(where, [&] { RecordReader::read(e.units, kConsole, layout, items); });
}

// One typed integer, read as a 16-bit item.
void AskInteger(DataEntry& e, const RecordLayout& layout, std::int32_t& value, Where where = Where::current()) {
  IntegerPlaces in(IntegerWidth::Bits16);
  Ask(e, layout, {in(value)}, where);
}

void Open(DataEntry& e, int unit, const char* name, OpenStatus status, Where where = Where::current()) {
  Attributed(where, [&] { e.units.open(unit, name, status); });
}

void Close(DataEntry& e, int unit, Where where = Where::current()) {
  Attributed(where, [&] { e.units.close(unit); });
}

void Rewind(DataEntry& e, int unit, Where where = Where::current()) {
  Attributed(where, [&] { e.units.rewind(unit); });
}

// A record reaches its file as soon as it is written, so that a session
// ended from outside leaves every row typed so far for the next run.
void HandOver(DataEntry& e, int unit) { e.units.text(unit, Statement::Write).flush(); }

template <typename Record>
void Put(DataEntry& e, int unit, const Record& record, Where where = Where::current()) {
  Attributed(where, [&] {
    mr::Write(e.units, unit, record);
    HandOver(e, unit);
  });
}

void PutCount(DataEntry& e, int unit, std::int32_t count, Where where = Where::current()) {
  Attributed(where, [&] {
    mr::WriteCount(e.units, unit, count);
    HandOver(e, unit);
  });
}

void PutTitle(DataEntry& e, int unit, const std::string& title, Where where = Where::current()) {
  Attributed(where, [&] {
    mr::WriteTitle(e.units, unit, title);
    HandOver(e, unit);
  });
}

template <typename Record>
void Get(DataEntry& e, int unit, Record& record, Where where = Where::current()) {
  Attributed(where, [&] {
    if constexpr (std::is_same_v<Record, StressPointRecord>) {
      mr::Read(e.units, unit, record);
    } else {
      mr::Read(e.units, unit, record, IntegerWidth::Bits16);
    }
  });
}

// ------------------------------------------------------------ table rows

// A place item written shows its current content: so one list of places
// serves the echo of a row and, with 16-bit integer places, its reading.
Item AsWritten(std::int32_t& value) { return Item::Into(value); }

template <typename In>
Items RowItems(JointRecord& j, In&& in) {
  return {in(j.NODEID), Item::Into(j.X), Item::Into(j.Y), Item::Into(j.Z)};
}

template <typename In>
Items RowItems(MaterialRecord& m, In&& in) {
  return {in(m.MATNO), Item::Into(m.E), Item::Into(m.G), Item::Into(m.U), Item::Into(m.WGHT), Item::Into(m.YIELD)};
}

template <typename In>
Items RowItems(RestraintRecord& r, In&& in) {
  Items items{in(r.NODEID)};
  for (std::int32_t& code : r.IREST) items.push_back(in(code));
  AppendPlaces(items, std::span<float>(r.VAL));
  return items;
}

template <typename In>
Items RowItems(SectionRecord& s, In&& in) {
  return {in(s.SECNO), Item::Into(s.AREA), Item::Into(s.IX), Item::Into(s.IY), Item::Into(s.IZ)};
}

template <typename In>
Items RowItems(NodalLoadRecord& l, In&& in) {
  return {in(l.NODEID),     Item::Into(l.FX), Item::Into(l.FY), Item::Into(l.FZ),
          Item::Into(l.MX), Item::Into(l.MY), Item::Into(l.MZ)};
}

// An ordinary member row ends with its pin codes, a rigid-end row with its
// rigid end zones.
template <typename In>
Items MemberItems(MemberRecord& m, bool rigidEnd, In&& in) {
  Items items{in(m.MNO), in(m.JA), in(m.JB), in(m.JZ), in(m.MSEC), in(m.MMAT)};
  if (rigidEnd) {
    items.push_back(Item::Into(m.RLEN1));
    items.push_back(Item::Into(m.RLEN2));
  } else {
    items.push_back(in(m.IPIN1));
    items.push_back(in(m.IPIN2));
  }
  return items;
}

// Reads one typed row into a record; its integers are 16-bit items.
template <typename Record>
void AskRow(DataEntry& e, const RecordLayout& layout, Record& row, Where where = Where::current()) {
  IntegerPlaces in(IntegerWidth::Bits16);
  Ask(e, layout, RowItems(row, in), where);
}

const RecordLayout& RowPrompt() {
  static const RecordLayout l(R"((' --->',\))");
  return l;
}

// Rows first to last of a table, each after the row prompt; the GuideLine
// is written again before every 12th row of this run, so that one stays in
// sight as the screen scrolls.
template <typename Row>
void EnterRows(DataEntry& e, std::int32_t first, std::int32_t last, const RecordLayout& GuideLine, Row&& row) {
  std::int32_t counter = 0;
  for (std::int32_t i = first; i <= last; ++i) {
    if (++counter % 12 == 0) Show(e, GuideLine);
    Show(e, RowPrompt());
    row(i);
  }
}

// ---------------------------------------------------------------- resume

// The start of a resumable section whose file is looked up by name: an
// absent file is created and the section starts with NCOUNT = 0; a present
// one is counted. Returns whether the file was there.
bool LookUpAndCount(DataEntry& e, int unit, const char* name, std::int32_t NMAX) {
  e.NCOUNT = 0;
  if (!FileUnit::exists(name)) {
    Open(e, unit, name, OpenStatus::New);
    return false;
  }
  CountFileRecords(e, unit, NMAX, e.NCOUNT, name);
  return true;
}

// A joint file that already ends with its closing record but holds fewer
// joints than NJ (written for a smaller joint count): the closing record is
// not taken for a joint. Its renumbering flag is kept for the closing
// record written at the end, and the entry goes on after the last joint.
void SetAsideJointListEnd(DataEntry& e, std::int32_t NJ) {
  if (e.NCOUNT < 1 || e.NCOUNT > NJ) return;
  Rewind(e, kJointUnit);
  bool closing = false;
  Attributed(Where::current(), [&] {
    TextRecordFile& file = e.units.text(kJointUnit);
    const std::string* record = nullptr;
    for (std::int32_t k = 0; k < e.NCOUNT; ++k) record = file.nextRecord();
    // Only the five columns of the flag: no co-ordinates follow.
    if (record == nullptr) return;
    const std::size_t end = record->find_last_not_of(' ');
    closing = end != std::string::npos && end < 5;
  });
  if (!closing) return;
  Rewind(e, kJointUnit);
  for (std::int32_t k = 1; k < e.NCOUNT; ++k) Get(e, kJointUnit, e.joint);
  Attributed(Where::current(), [&] { e.IRENUM = mr::ReadCount(e.units, kJointUnit, IntegerWidth::Bits16); });
  --e.NCOUNT;
}

// What a table section of one record per row shows and reads.
struct TableScreens {
  const RecordLayout& heading;
  const RecordLayout& GuideLine;
  const RecordLayout& EchoRow;
  const RecordLayout& input;
};

// A resumable table of one record per row: joints, materials, restraints.
// The joint file is complete with NJ records or more and ends with its
// closing record; the others are complete with exactly their count.
template <typename Record>
void EnterTableSection(DataEntry& e, const TableScreens& screens, int unit, const char* file, std::int32_t rows,
                       Record& row) {
  constexpr bool kJoints = std::is_same_v<Record, JointRecord>;
  if (LookUpAndCount(e, unit, file, rows)) {
    if constexpr (kJoints) SetAsideJointListEnd(e, rows);
    const bool complete = kJoints ? e.NCOUNT >= rows : e.NCOUNT == rows;
    if (complete) {
      Close(e, unit);
      return;
    }
    Rewind(e, unit);
    for (std::int32_t k = 0; k < e.NCOUNT; ++k) Get(e, unit, row);
  }
  Show(e, screens.heading, {Item(BlankText), Item(ClearBelowText)});
  Show(e, screens.GuideLine);
  if (e.NCOUNT >= 1) Show(e, screens.EchoRow, RowItems(row, AsWritten));
  ++e.NCOUNT;
  EnterRows(e, e.NCOUNT, rows, screens.GuideLine, [&](std::int32_t i) {
    row = Record{};
    AskRow(e, screens.input, row);
    if constexpr (kJoints) row.JSEQ = i;
    Put(e, unit, row);
  });
  if constexpr (kJoints) PutCount(e, unit, e.IRENUM);
  Close(e, unit);
}

// The span-load count of a load case, rewritten in place when ALL DONE left
// fewer span loads than the count first written: every reader reads as many
// span loads as the count says. The record keeps its five columns, so
// nothing after it moves; at is its offset in the load file.
void RewriteSpanLoadCount(off_t at, std::int32_t count, Where where = Where::current()) {
  static const RecordLayout layout("(6I5)");
  const Item items[] = {Item(count)};
  const std::string text = FormatRecords(layout, items).front().text;
  const int fd = ::open(kLoadFile, O_WRONLY | O_CLOEXEC);
  const bool written = fd >= 0 && ::pwrite(fd, text.data(), text.size(), at) == static_cast<ssize_t>(text.size());
  const int error = errno;
  if (fd >= 0) ::close(fd);
  if (!written) throw RefusedWrite(error, kLoadFile, where);
}

// Where the record just written to the load file starts: the file holds
// everything written so far, and the record is its last line.
off_t StartOfLastRecord(std::size_t recordLength, Where where = Where::current()) {
  struct stat info {};
  if (::stat(kLoadFile, &info) != 0) throw RunTimeError(code::kAccessDenied, Statement::Write, kLoadFile, where);
  return info.st_size - static_cast<off_t>(recordLength + 2);
}

}  // namespace

// ------------------------------------------------------------ operations

void DataEntryMain(FileUnit& units) {
  const platform::TerminalLineMode lineMode;
  DataEntry entry(units);
  StartRestartMenu(entry);
}

void StartRestartMenu(DataEntry& e) {
  static const RecordLayout colour("(1X,A10)");
  static const RecordLayout title(
      R"((/,/,1X,2A8,12X,'*** INPUT DATA FOR 3-D FRAME ANALYSIS ***',/,22X,'*** Kestrane *** ',/,30X,'Version  3.10',/,/))");
  static const RecordLayout menu(
      R"((/,/,10X,'*** INPUT START-RESTART OPTIONS ***',/,15X,'1 - BEGIN INPUT',/,15X,'2 - JOINT CO-ORDINATES',/,15X,'3 - BEAM ELEMENTS',/,15X,'4 - SECTION PROPERTIES',/,15X,'5 - MATERIAL PROPERTIES',/,15X,'6 - JOINT RESTRAINTS',/,15X,'7 - LOAD DATA',/,15X,'8 - INPUT COMPLETE',/,15X,'ENTER OPTION------------> ',\))");
  static const RecordLayout option("(I1)");

  Show(e, colour, {Item(ColourText)});
  Show(e, title, {Item(BlankText), Item(ClearScreenText)});
  Show(e, menu);
  AskInteger(e, option, e.IOPT);
  if (e.IOPT == 8) StopProgram();

  // Options 2 to 7 start the chain at the joints, members, sections,
  // materials, restraints or loads; every other option starts it at the
  // joints. The title and problem size come first in every chain.
  using Section = void (*)(DataEntry&);
  static constexpr Section kSections[] = {DefineJointCoordinates,   DefineBeamElements,    DefineSectionProperties,
                                          DefineMaterialProperties, DefineJointRestraints, DefineStructureLoading};
  const std::size_t first = e.IOPT >= 2 && e.IOPT <= 7 ? static_cast<std::size_t>(e.IOPT - 2) : 0;
  DefineProblemSize(e);
  for (std::size_t s = first; s < std::size(kSections); ++s) kSections[s](e);
  StopProgram();
}

void CountFileRecords(DataEntry& e, int IUNIT, std::int32_t NMAX, std::int32_t& NCOUNT, const char* FNAME) {
  static const RecordLayout anyRecord("(A)");
  const std::int32_t most = Checked16(NMAX + 10, FNAME);
  Open(e, IUNIT, FNAME, OpenStatus::Unknown);
  std::string buffer(4, ' ');
  const Items items{Item::Into(buffer)};
  std::int32_t found = 0;
  while (found < most && RecordReader::tryRead(e.units, IUNIT, anyRecord, items).ok()) ++found;
  NCOUNT = std::max(0, std::min(found, most - 1));
}

void DefineProblemSize(DataEntry& e) {
  static const RecordLayout titleCount(R"((1X,A8,/,10X,'ENTER NUMBER OF TITLE LINES (6 MAX.)-----> ',\))");
  static const RecordLayout titleHeading("(5X,A)");
  static const RecordLayout linePrompt(R"((1X,'LINE ',I2,' --> ',\))");
  static const RecordLayout line("(A)");
  static const RecordLayout sizeHeading(
      R"((1X,2A8,10X,'**** DEFINE PROBLEM SIZE ****',/,15X,'ENTER NUMBER OF JOINTS (1000 MAX.)------------> ',\))");
  static const RecordLayout members(R"((15X,'ENTER NUMBER OF MEMBERS (2000 MAX.)------------> ',\))");
  static const RecordLayout sections(R"((15X,'ENTER NUMBER OF BEAM SECTIONS (100 MAX.)-------> ',\))");
  static const RecordLayout materials(R"((15X,'ENTER NUMBER OF MATERIAL PROPERTIES (10 MAX.)--> ',\))");
  static const RecordLayout restraints(R"((15X,'ENTER NUMBER OF RESTRAINED JOINTS -------------> ',\))");
  static const RecordLayout stresses(R"((15X,'ENTER (1) TO OMIT STRESS CALCULATIONS ---------> ',\))");
  static const RecordLayout rigidEnds(R"((15X,'ENTER NUMBER OF RIGID END MEMBERS -------------> ',\))");
  static const RecordLayout fourColumns("(I4)");
  static const RecordLayout threeColumns("(I3)");
  ProblemSize& s = e.size;

  if (FileUnit::exists(kGeneralFile)) {
    // Read back without a word: the title and the counts stay as they are.
    Open(e, kGeneralUnit, kGeneralFile, OpenStatus::Unknown);
    std::int32_t NTITLE = 0;
    Attributed(Where::current(), [&] { NTITLE = mr::ReadCount(e.units, kGeneralUnit, IntegerWidth::Bits16); });
    for (std::int32_t i = 0; i < NTITLE; ++i)
      Attributed(Where::current(), [&] { mr::ReadTitle(e.units, kGeneralUnit); });
    Get(e, kGeneralUnit, s);
    e.NREG = Checked16(s.NM - s.NRIG, kGeneralFile);
    Close(e, kGeneralUnit);
    return;
  }

  Open(e, kGeneralUnit, kGeneralFile, OpenStatus::New);
  Show(e, titleCount, {Item(ClearBelowText)});
  std::int32_t NTITLE = 0;
  AskInteger(e, threeColumns, NTITLE);
  PutCount(e, kGeneralUnit, NTITLE);
  Show(e, titleHeading, {Item("*** ENTER TITLE ***")});
  for (std::int32_t i = 1; i <= NTITLE; ++i) {
    Show(e, linePrompt, {Item(i)});
    std::string TITLE(kTitleLength, ' ');
    Ask(e, line, {Item::Into(TITLE)});
    PutTitle(e, kGeneralUnit, TITLE);
  }
  Show(e, sizeHeading, {Item(BlankText), Item(ClearBelowText)});
  AskInteger(e, fourColumns, s.NJ);
  Show(e, members);
  AskInteger(e, fourColumns, s.NM);
  Show(e, sections);
  AskInteger(e, threeColumns, s.NSEC);
  Show(e, materials);
  AskInteger(e, threeColumns, s.NMAT);
  Show(e, restraints);
  AskInteger(e, threeColumns, s.NRJ);
  Show(e, stresses);
  AskInteger(e, threeColumns, s.ISTR);
  Show(e, rigidEnds);
  AskInteger(e, threeColumns, s.NRIG);
  e.NREG = Checked16(s.NM - s.NRIG, kGeneralFile);
  Put(e, kGeneralUnit, s);
  Close(e, kGeneralUnit);
}

void DefineJointCoordinates(DataEntry& e) {
  static const RecordLayout heading(
      "(1X,2A8,/,10X,'*** DEFINE JOINT CO-ORDINATES ***',/,/,5X,'NODE#',5X,'X CO-ORD.',7X,'Y CO-ORD.',7X,'Z "
      "CO-ORD.')");
  static const RecordLayout GuideLine("(5X,'+---+',3(' +-------------+'))");
  static const RecordLayout EchoRow("(5X,I5,3(1X,F15.3))");
  static const RecordLayout input("(I5,3(1X,F15.3))");
  e.IRENUM = 0;
  EnterTableSection(e, {heading, GuideLine, EchoRow, input}, kJointUnit, kJointFile, e.size.NJ, e.joint);
}

void DefineBeamElements(DataEntry& e) {
  static const RecordLayout heading(
      "(1X,2A8,/,/,10X,'*** DEFINE BEAM ELEMENTS ***',/,/,5X,'BEAM    END-1   END-2   Z-AXIS  SECT.  MATL     PIN "
      "CODE',/,5X,' NO.   CO-ORD   CO-ORD  CO-ORD   NO.   NO.   END-1  END-2')");
  static const RecordLayout GuideLine("(5X,'+---+',3('  +----+'),4('  +---+'))");
  static const RecordLayout EchoRow("(5X,I5,3(2X,I6),4(2X,I5))");
  static const RecordLayout input("(I5,3(2X,I6),4(2X,I5))");
  static const RecordLayout rigidTitle("(2A8,/,/,10X,'*** DEFINE RIGID ELEMENTS ***')");
  static const RecordLayout rigidColumns(
      "(6X,'BEAM   END-1   END-2  Z-AXIS  SECT.   MATL      RIGID ENDS',/,6X,'NO.   CO-ORD  CO-ORD  CO-ORD    NO.    "
      "NO.   END-1; d    END-2; b')");
  static const RecordLayout rigidGuideLine("(5X,' +--+',3('  +----+'),2('  +---+'),2(2X,'+--------+'))");
  static const RecordLayout rigidEchoRow("(5X,I5,3(2X,I6),2(2X,I5),2(2X,F10.6))");
  static const RecordLayout rigidInput("(I5,3(2X,I6),2(2X,I5),2(2X,F10.6))");
  MemberRecord& m = e.member;
  const std::int32_t NM = e.size.NM;
  const std::int32_t NREG = e.NREG;

  e.NCOUNT = 0;
  CountFileRecords(e, kMemberUnit, NM, e.NCOUNT, kMemberFile);
  if (e.NCOUNT == NM) {
    Close(e, kMemberUnit);
    return;
  }
  Rewind(e, kMemberUnit);

  bool ordinaryShown = false;
  auto showOrdinary = [&] {
    Show(e, heading, {Item(BlankText), Item(ClearBelowText)});
    Show(e, GuideLine);
    ordinaryShown = true;
  };
  // The rigid-end table always starts on a cleared screen.
  auto showRigid = [&] {
    Show(e, rigidTitle, {Item(BlankText), Item(ClearScreenText)});
    Show(e, rigidColumns);
    Show(e, rigidGuideLine);
  };
  auto getMember = [&](bool rigidEnd, Where where = Where::current()) {
    if (rigidEnd) {
      RigidElementRecord r;
      Get(e, kMemberUnit, r, where);
      m.MNO = r.MNO, m.JA = r.JA, m.JB = r.JB, m.JZ = r.JZ, m.MSEC = r.MSEC, m.MMAT = r.MMAT;
      m.RLEN1 = r.RLEN1, m.RLEN2 = r.RLEN2;
    } else {
      BeamElementRecord b;
      Get(e, kMemberUnit, b, where);
      m.MNO = b.MNO, m.JA = b.JA, m.JB = b.JB, m.JZ = b.JZ, m.MSEC = b.MSEC, m.MMAT = b.MMAT;
      m.IPIN1 = b.IPIN1, m.IPIN2 = b.IPIN2;
    }
  };

  if (e.NCOUNT == 0 && NREG > 0) {
    showOrdinary();
  } else if (e.NCOUNT == 0) {
    showRigid();
  } else {
    for (std::int32_t k = 1; k <= std::min(e.NCOUNT, NREG); ++k) getMember(false);
    if (e.NCOUNT < NREG) {
      showOrdinary();
      Show(e, EchoRow, MemberItems(m, false, AsWritten));
    } else {
      showRigid();
      if (e.NCOUNT != NREG) {
        // The records after the ordinary ones, which the file holds: none
        // has a place before record 1 when NRIG exceeds NM.
        for (std::int32_t k = std::max(NREG, 0) + 1; k <= e.NCOUNT; ++k) getMember(true);
        Show(e, rigidEchoRow, MemberItems(m, true, AsWritten));
      }
    }
  }

  ++e.NCOUNT;
  std::int32_t counter = 0;
  for (std::int32_t i = e.NCOUNT; i <= NM; ++i) {
    const bool rigidEnd = i > NREG;
    if (i == NREG + 1 && ordinaryShown) showRigid();
    if (++counter % 12 == 0) Show(e, rigidEnd ? rigidGuideLine : GuideLine);
    Show(e, RowPrompt());
    // A Z-axis joint, section or material left blank (or 0) repeats the
    // value of the row before.
    const std::int32_t JZ = m.JZ, MSEC = m.MSEC, MMAT = m.MMAT;
    {
      IntegerPlaces in(IntegerWidth::Bits16);
      Ask(e, rigidEnd ? rigidInput : input, MemberItems(m, rigidEnd, in));
    }
    if (m.JZ == 0) m.JZ = JZ;
    if (m.MSEC == 0) m.MSEC = MSEC;
    if (m.MMAT == 0) m.MMAT = MMAT;
    if (rigidEnd) {
      Put(e, kMemberUnit, RigidElementRecord{m.MNO, m.JA, m.JB, m.JZ, m.MSEC, m.MMAT, m.RLEN1, m.RLEN2});
    } else {
      Put(e, kMemberUnit, BeamElementRecord{m.MNO, m.JA, m.JB, m.JZ, m.MSEC, m.MMAT, m.IPIN1, m.IPIN2});
    }
  }
  Close(e, kMemberUnit);
}

void DefineSectionProperties(DataEntry& e) {
  static const RecordLayout firstHeading("(1X,2A8,/,10X,'*** DEFINE SECTION PROPERTIES ***')");
  static const RecordLayout repeatedHeading("(/,/,10X,'*** DEFINE SECTION PROPERTIES ***')");
  static const RecordLayout columns("(/,6X,'SECT.',4X,'AREA',10X,'IX',11X,'IY',11X,'IZ')");
  static const RecordLayout GuideLine("(5X,'+---+',4(' +----------+'))");
  static const RecordLayout EchoRow("(5X,I5,4(1X,E12.4))");
  static const RecordLayout input("(I5,4(1X,F12.4))");
  static const RecordLayout stressHeading(
      "(/,/,10X,'*** STRESS POINT LOCATIONS ***',/,/,8X,'Z1',7X,'Y1',7X,'Z2',7X,'Y2',7X,'Z3',7X,'Y3',7X,'Z4',7X,'Y4',"
      "/,5X,8('+------+ '))");
  static const RecordLayout stressInput("(8(F8.4,1X))");
  const std::int32_t NSEC = e.size.NSEC;
  const bool stresses = e.size.ISTR != 1;

  if (LookUpAndCount(e, kSectionUnit, kSectionFile, Checked16(2 * NSEC, kSectionFile))) {
    if (e.NCOUNT == 2 * NSEC) {
      Close(e, kSectionUnit);
      return;
    }
    // Complete pairs only: the section of an unfinished pair is entered again.
    e.NCOUNT /= 2;
    Rewind(e, kSectionUnit);
    for (std::int32_t k = 0; k < e.NCOUNT; ++k) {
      Attributed(Where::current(), [&] { mr::ReadSectionForResume(e.units, kSectionUnit, e.section); });
      Get(e, kSectionUnit, e.points);
    }
  }
  Show(e, firstHeading, {Item(BlankText), Item(ClearBelowText)});
  Show(e, columns);
  Show(e, GuideLine);
  if (e.NCOUNT >= 1) Show(e, EchoRow, RowItems(e.section, AsWritten));

  ++e.NCOUNT;
  std::int32_t counter = 0;
  for (std::int32_t i = e.NCOUNT; i <= NSEC; ++i) {
    if (stresses && i != e.NCOUNT) {
      Show(e, repeatedHeading);
      Show(e, columns);
      Show(e, GuideLine);
    }
    if (++counter % 12 == 0 && !stresses) Show(e, GuideLine);
    Show(e, RowPrompt());
    AskRow(e, input, e.section);
    Put(e, kSectionUnit, e.section);
    std::array<float, 8>& zy = e.points.ZY;
    if (!stresses) {
      zy.fill(0.0f);
    } else {
      Show(e, stressHeading);
      Show(e, RowPrompt());
      Items places;
      AppendPlaces(places, std::span<float>(zy));
      Ask(e, stressInput, places);
      // Only the first point given: the other three by symmetry about the
      // local y and z axes.
      if (std::all_of(zy.begin() + 2, zy.end(), [](float v) { return v == 0.0f; })) {
        zy[2] = -zy[0], zy[3] = zy[1];
        zy[4] = -zy[0], zy[5] = -zy[1];
        zy[6] = zy[0], zy[7] = -zy[1];
      }
    }
    Put(e, kSectionUnit, e.points);
  }
  Close(e, kSectionUnit);
}

void DefineMaterialProperties(DataEntry& e) {
  static const RecordLayout heading(
      "(/,2A8,/,10X,'*** DEFINE MATERIAL PROPERTIES ***',/,/,3X,'MATERIAL',6X,'E',12X,'G',12X,'U',11X,'WGHT',8X,'"
      "YIELD')");
  static const RecordLayout GuideLine("(5X,'+---+',5(' +----------+'))");
  static const RecordLayout EchoRow("(5X,I5,5(1X,F12.3))");
  static const RecordLayout input("(I5,5(1X,F12.3))");
  EnterTableSection(e, {heading, GuideLine, EchoRow, input}, kMaterialUnit, kMaterialFile, e.size.NMAT, e.material);
}

void DefineJointRestraints(DataEntry& e) {
  static const RecordLayout heading(
      "(1X,2A8,/,10X,'*** DEFINE JOINT RESTRAINTS ***',/,/,5X,'NODE',3X,'REST.',6X,'X-T',5X,'Y-T',5X,'Z-T',5X,'X-R',"
      "5X,'Y-R',5X,'Z-R',/,6X,'NO.',3X,'CODE',8X,'1',7X,'2',7X,'3',7X,'4',7X,'5',7X,'6')");
  static const RecordLayout GuideLine("(5X,'+---+',2X,'123456',2X,6('+------+'))");
  static const RecordLayout EchoRow("(5X,I5,2X,6I1,2X,6F8.1)");
  static const RecordLayout input("(I5,2X,6I1,2X,6F8.1)");
  EnterTableSection(e, {heading, GuideLine, EchoRow, input}, kRestraintUnit, kRestraintFile, e.size.NRJ, e.restraint);
}

void DefineStructureLoading(DataEntry& e) {
  static const RecordLayout question(R"((/,/,10X,'LOAD DATA IS COMPLETE. (T/F)-------> ',\))");
  static const RecordLayout answer("(L1)");
  static const RecordLayout heading(
      R"((/,/,2A8,/,10X,'*** DEFINE STRUCTURE LOADING ***',/,14X,'ENTER NUMBER OF LOAD CASES -----------------> ',\))");
  static const RecordLayout threeColumns("(I3)");
  static const RecordLayout titlePrompt(R"((/,10X,'ENTER TITLE FOR LOAD CASE ',I2,/,' ----> ',\))");
  static const RecordLayout line("(A)");
  static const RecordLayout gravityHeading(
      "(/,10X,'ENTER GRAVITY LOAD DATA ',/,5X,'X-GRAVITY',3X,'Y-GRAVITY',3X,'Z-GRAVITY',/,5X,3('+-------+   '))");
  static const RecordLayout gravityInput("(3(F9.4,3X))");
  static const RecordLayout jointsPrompt(R"((/,10X,'ENTER NUMBER OF JOINTS WITH LOAD FOR LOAD CASE',I2,'------> ',\))");
  static const RecordLayout nodalHeading(
      "(/,10X,'ENTER NODAL FORCES :',/,5X,'JOINT',5X,'FX',9X,'FY',9X,'FZ',9X,'MX',9X,'MY',9X,'MZ')");
  static const RecordLayout nodalGuideLine("(5X,'+---+',6(' +--------+'))");
  static const RecordLayout nodalInput("(I5,6(1X,F10.3))");
  static const RecordLayout spansPrompt(R"((/,10X,'ENTER NUMBER OF ELEMENTS WITH INTERIOR SPAN LOADS ----> ',\))");
  static const RecordLayout elementPrompt(R"((/,10X,'ENTER ELEMENT NUMBER WITH LOADS -------------> ',\))");
  static const RecordLayout typeMenu(
      R"((/,5X,'** SELECT INTERIOR TYPE LOAD **',/,15X,'(1) POINT LOADING',/,15X,'(2) UNIFORM LOADING',/,15X,'(3) LINEAR VARYING LOAD',/,15X,'(4) ALL DONE',/,/,15X,'ENTER 1,2,3 OR 4 -------> ',\))");
  static const RecordLayout directionPrompt(R"((/,10X,'ENTER LOAD DIRECTION (Y or Z Local Axis)-----> ',\))");
  static const RecordLayout pointPosition(R"((/,10X,'ENTER LOAD POSITION (X/L)--------------------> ',\))");
  static const RecordLayout pointValue(R"((/,10X,'ENTER LOAD VALUE--------------> ',\))");
  static const RecordLayout startPosition(R"((/,10X,'ENTER STARTING LOAD POSITION (X1/L)-----> ',\))");
  static const RecordLayout endPosition(R"((/,10X,'ENTER ENDING LOAD POSITION (X2/L)-------> ',\))");
  static const RecordLayout uniformValue(R"((/,10X,'ENTER UNIFORM LOAD VALUE ---------------> ',\))");
  static const RecordLayout startValue(R"((/,10X,'ENTER LOAD VALUE AT START POSITION------> ',\))");
  static const RecordLayout endValue(R"((/,10X,'ENTER LOAD VALUE AT END POSITION--------> ',\))");
  static const RecordLayout direction("(1A1)");
  static const RecordLayout number("(8F10.4)");

  Show(e, question);
  std::int16_t LDONE = 0;
  Ask(e, answer, {Item::IntoLogical(LDONE)});
  if (LDONE != 0) return;

  // Never resumed: an existing load file makes this open fail, unchanged.
  Open(e, kLoadUnit, kLoadFile, OpenStatus::New);
  Show(e, heading, {Item(BlankText), Item(ClearBelowText)});
  std::int32_t NLC = 0;
  AskInteger(e, threeColumns, NLC);
  PutCount(e, kLoadUnit, NLC);

  auto askValue = [&](const RecordLayout& prompt, float& value, Where where = Where::current()) {
    Show(e, prompt, {}, where);
    Ask(e, number, {Item::Into(value)}, where);
  };
  for (std::int32_t L = 1; L <= NLC; ++L) {
    Show(e, titlePrompt, {Item(L)});
    std::string LCTITLE(kTitleLength, ' ');
    Ask(e, line, {Item::Into(LCTITLE)});
    // The title is the first record of the load case: it goes to the file
    // as soon as it is typed.
    PutTitle(e, kLoadUnit, LCTITLE);

    GravityRecord gravity;
    Show(e, gravityHeading);
    Show(e, RowPrompt());
    Ask(e, gravityInput, {Item::Into(gravity.GX), Item::Into(gravity.GY), Item::Into(gravity.GZ)});
    Show(e, jointsPrompt, {Item(L)});
    AskInteger(e, threeColumns, gravity.NJL);
    Put(e, kLoadUnit, gravity);
    if (gravity.NJL != 0) {
      Show(e, nodalHeading);
      Show(e, nodalGuideLine);
      EnterRows(e, 1, gravity.NJL, nodalGuideLine, [&](std::int32_t) {
        NodalLoadRecord load;
        AskRow(e, nodalInput, load);
        Put(e, kLoadUnit, load);
      });
    }

    std::int32_t written = 0;
    std::int32_t NEL = 0;
    Show(e, spansPrompt);
    AskInteger(e, threeColumns, NEL);
    PutCount(e, kLoadUnit, NEL);
    const off_t countAt = StartOfLastRecord(5);
    for (std::int32_t M = 1; M <= NEL; ++M) {
      SpanLoadRecord load;
      Show(e, elementPrompt);
      AskInteger(e, threeColumns, load.MNO);
      // The only answer that is asked again: a type outside 1 to 4.
      do {
        Show(e, typeMenu);
        AskInteger(e, threeColumns, load.ITYPE);
      } while (load.ITYPE > 4 || load.ITYPE <= 0);
      if (load.ITYPE == 4) continue;  // ALL DONE: no load on this element

      Show(e, directionPrompt);
      std::string DIR(1, ' ');
      Ask(e, direction, {Item::Into(DIR)});
      load.DIR = DIR[0];
      switch (load.ITYPE) {
        case 1:
          askValue(pointPosition, load.X1);
          askValue(pointValue, load.W1);
          load.X2 = 0.0f;
          load.W2 = 0.0f;
          break;
        case 2:
          askValue(startPosition, load.X1);
          askValue(endPosition, load.X2);
          askValue(uniformValue, load.W1);
          load.W2 = load.W1;
          break;
        default:
          askValue(startPosition, load.X1);
          askValue(startValue, load.W1);
          askValue(endPosition, load.X2);
          askValue(endValue, load.W2);
          break;
      }
      ++written;
      Put(e, kLoadUnit, load);
    }
    if (NEL > 0 && written != NEL) RewriteSpanLoadCount(countAt, written);
  }
}

}  // namespace frame::entry
