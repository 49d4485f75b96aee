// The model files: the example files typed by hand read back and rewritten
// byte for byte, and the column rules of single records.
#include "shared/model_files.h"

#include <gtest/gtest.h>

#include <sstream>

#include "tests/support/test_support.h"

namespace frame {
namespace {

using test_support::FileBytes;
using test_support::ScratchDirectory;
using test_support::WriteFile;
namespace mr = model_records;

// Drives the model reader and writer with real files in a scratch directory, comparing exact bytes
// on the way out and field values on the way in. Whole models go through ReadModel and WriteModel
// over the seven files listed here. Single records go through REC.TXT on unit 1: Written turns a
// record into its line, and Type puts a line on disk and leaves the unit open for a reader. The
// tests close unit 1 before they open it again.
const char* const kModelFiles[] = {kGeneralFile,  kJointFile,     kMemberFile, kSectionFile,
                                   kMaterialFile, kRestraintFile, kLoadFile};

class ModelFiles : public testing::Test {
 protected:
  // Members are built in this order and destroyed in reverse, so the directory exists before the
  // units and outlasts them; units refers into quiet and must follow it.
  ScratchDirectory dir;
  test_support::QuietUnits quiet;
  FileUnit& units = quiet.units;

  // The record that a write of one record left in a fresh file.
  template <typename Record>
  std::string Written(const Record& record) {
    // REC.TXT may still hold an earlier record. The first write after an open cuts the file there,
    // so only the new record remains.
    units.open(1, "REC.TXT");
    mr::Write(units, 1, record);
    // The close comes before the bytes are read, so that the whole record is on disk.
    units.close(1);
    std::string bytes = FileBytes("REC.TXT");
    EXPECT_EQ(bytes.substr(bytes.size() - 2), "\r\n");
    return bytes.substr(0, bytes.size() - 2);
  }
  // Leaves unit 1 open at the start of the line; the caller reads from it and then closes it.
  void Type(const std::string& line) {
    WriteFile("REC.TXT", line + "\r\n");
    units.open(1, "REC.TXT");
  }
};

TEST_F(ModelFiles, ExamplesReadBackAndRewriteByteForByte) {
  for (const char* example : {"cantilever", "portal", "spaceframe"}) {
    const std::string source = std::string(FRAME_EXAMPLES_DIR) + "/" + example + "/";
    for (const char* name : kModelFiles) std::filesystem::copy_file(source + name, name);
    const Model model = ReadModel(units);
    // With the copies gone, the comparison below can only see files that WriteModel made.
    for (const char* name : kModelFiles) std::filesystem::remove(name);
    WriteModel(units, model);
    for (const char* name : kModelFiles) EXPECT_EQ(FileBytes(name), FileBytes(source + name)) << example << " " << name;
    // copy_file refuses an existing target, so the names must be free before the next example.
    for (const char* name : kModelFiles) std::filesystem::remove(name);
  }
}

TEST_F(ModelFiles, SpaceFrameExampleHoldsWhatWasTyped) {
  for (const char* name : kModelFiles) {
    std::filesystem::copy_file(std::string(FRAME_EXAMPLES_DIR) + "/spaceframe/" + name, name);
  }
  const Model model = ReadModel(units);
  EXPECT_EQ(model.titles.size(), 2u);
  // A title keeps its full length with trailing blanks, which is why the next check compares only
  // the first 21 characters.
  EXPECT_EQ(model.titles[1].size(), kTitleLength);
  EXPECT_EQ(model.titles[1].substr(0, 21), "SETTLEMENT OF JOINT 6");
  EXPECT_EQ(model.size.NJ, 8);
  EXPECT_EQ(model.size.NRIG, 1);
  EXPECT_EQ(model.members[4].MSEC, kRigidLinkSection);
  EXPECT_EQ(model.members[6].JZ, kZeroLengthMark);
  EXPECT_FLOAT_EQ(model.members[8].RLEN1, 0.1f);
  EXPECT_FLOAT_EQ(model.members[8].RLEN2, 0.05f);
  EXPECT_FLOAT_EQ(model.restraints[2].VAL[1], -0.01f);
  EXPECT_EQ(model.loadCases[1].spanLoads[1].DIR, 'Z');
  EXPECT_FLOAT_EQ(model.loadCases[1].spanLoads[1].X1, 0.5f);
}

TEST_F(ModelFiles, RecordsTakeTheirColumns) {
  // 123456.000 fills all ten columns and so touches the joint number; .500 shows that the zero
  // before the point is dropped.
  EXPECT_EQ(Written(JointRecord{1, 123456.0f, -1234.0f, 0.5f, 7}), "    1123456.000 -1234.000      .500    7");
  // 1000000.000 needs eleven characters in a ten-column field, so the field is filled with
  // asterisks.
  EXPECT_EQ(Written(JointRecord{2, 1.0e6f, 0, 0, 1}), "    2**********      .000      .000    1");
  EXPECT_EQ(Written(SectionRecord{3, 12.345f, 1, 2, 3}),
            "    3   .1235E+02   .1000E+01   .2000E+01   .3000E+01");  // 53 columns, no sixth field
  EXPECT_EQ(Written(RestraintRecord{5, {1, 3, 0, 0, 0, 0}, {0, 0, 0.02f, 0, 0, 0}}),
            "    5 1 3 0 0 0 0    .00000    .00000    .02000    .00000    .00000    .00000");
  EXPECT_EQ(Written(SpanLoadRecord{4, 2, 'z', -0.1f, -0.1f, 0, 1}),
            "    4    2    z         -.1000    -.1000     .0000    1.0000");
  EXPECT_EQ(Written(RigidElementRecord{9, 1, 3, 5, 1, 1, 0.1f, 0.05f}),
            "    9    1    3    5    1    1   .100000   .050000");
  // The one-count records hold columns 1 to 5 whatever their layouts.
  EXPECT_EQ(Written(LoadCaseCountRecord{3}), "    3");
  EXPECT_EQ(Written(SpanLoadCountRecord{12}), "   12");
  EXPECT_EQ(Written(TitleCountRecord{6}), "    6");
  EXPECT_EQ(Written(JointListEnd{1}), "    1");
  EXPECT_EQ(Written(GravityRecord{2, 0, -1, 0}), "    2      .000    -1.000      .000");
  units.open(1, "REC.TXT");
  mr::WriteCount(units, 1, 3);
  // Titles are fitted to 64 columns: 70 characters lose their last six, and SHORT gains 59 blanks.
  mr::WriteTitle(units, 1, std::string(70, 'T'));
  mr::WriteTitle(units, 1, "SHORT");
  units.close(1);
  EXPECT_EQ(FileBytes("REC.TXT"), "    3\r\n" + std::string(64, 'T') + "\r\nSHORT" + std::string(59, ' ') + "\r\n");
}

TEST_F(ModelFiles, ReadersGetTheWrittenValues) {
  SectionRecord section;
  Type("    3   .1235E+02   .1000E+01   .2000E+01   .3000E+01");
  mr::Read(units, 1, section);
  // The four digits of the exponent field limit what comes back: 12.345 is written as .1235E+02
  // and reads as 12.35.
  EXPECT_FLOAT_EQ(section.AREA, 12.35f);
  EXPECT_FLOAT_EQ(section.IZ, 3.0f);
  units.close(1);

  // Span-load values written with four decimals and read with three.
  SpanLoadRecord load;
  // A decimal point in the field overrides the layout's decimals, so -2.1235 keeps its fourth
  // decimal under a three-decimal layout.
  Type("    4    1    Y     -2.1235     .0000     .1235     .0000");
  mr::ReadSpanLoadThreeDecimals(units, 1, load);
  EXPECT_FLOAT_EQ(load.W1, -2.1235f);
  EXPECT_FLOAT_EQ(load.X1, 0.1235f);
  EXPECT_EQ(load.DIR, 'Y');
  units.close(1);

  // The joint read without its sequence field.
  JointRecord joint;
  // The 4 stands in columns 36 to 40, the sequence field; this reader passes over it and JSEQ ends
  // as 0.
  Type("    7    10.000    20.000    30.000    4");
  mr::ReadJointCoordinates(units, 1, joint);
  EXPECT_EQ(joint.NODEID, 7);
  EXPECT_FLOAT_EQ(joint.Z, 30.0f);
  EXPECT_EQ(joint.JSEQ, 0);
  units.close(1);

  // One count read with a layout of several fields.
  static const RecordLayout six("(6I5)");
  // The layout has room for six integers but the record has one item, so a line of five columns is
  // enough.
  Type("    3");
  EXPECT_EQ(mr::ReadWith<LoadCaseCountRecord>(units, 1, six).NLC, 3);
  units.close(1);
}

TEST_F(ModelFiles, UnreadableFieldsStopTheReader) {
  JointRecord joint;
  // This is the line that Write produces for an X of 1.0e6, so an overflowed field cannot be read
  // back as a number.
  Type("    2**********      .000      .000    1");
  EXPECT_RUN_TIME_ERROR(mr::Read(units, 1, joint), code::kInvalidReal);
  units.close(1);
  BeamElementRecord member;
  // Fields touch here: columns 11 to 15 hold 3 and columns 16 to 20 hold 40000, above the 16-bit
  // limit of 32767.
  Type("    1    2    340000");  // 40000 does not fit a 16-bit item
  EXPECT_RUN_TIME_ERROR(mr::Read(units, 1, member, IntegerWidth::Bits16), code::kIntegerOutOfRange);
  EXPECT_EQ(member.JA, 2);  // values before the failing field stay stored
  units.close(1);
  // A failed read uses up its record, so the line is typed again for the default integer width,
  // which accepts 40000.
  Type("    1    2    340000");
  mr::Read(units, 1, member);
  EXPECT_EQ(member.JZ, 40000);
  units.close(1);
  units.open(1, "EMPTY.TXT");  // created empty by the open
  // A file without records gives end of file, not a record of blank fields read as zeros.
  EXPECT_RUN_TIME_ERROR(mr::Read(units, 1, member), code::kEndOfFile);
}

}  // namespace
}  // namespace frame
