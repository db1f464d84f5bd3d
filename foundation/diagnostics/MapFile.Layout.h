#pragma once

// The column layout of the program's map file, shared by the build tool that writes it
// (morv_mapgen) and TMapFile that reads it. Columns are 1-based. Addresses and sizes are 64-bit,
// written as 16 hexadecimal digits; the rest of the layout follows the classic detailed linker map:
//
//  Start               Length   Name                   Class
//  0001:<address>       <size>H <ident, 24 wide>        <name>
//
// Detailed map of segments
//
//  0001:<offset>        <size>  C=CODE     S=.text    G=(none)   M=<module>
//
//   Address             Publics by Value
//
//  0001:<offset>       <module>.<symbol>
//
// Line numbers for <module>(<source>) segment .text
//
//   <line> 0001:<offset>  <line> 0001:<offset> ...
namespace MapLayout {

inline constexpr int AddressDigits = 16;

inline constexpr int IdColumn = 2;
inline constexpr int IdLength = 4;
inline constexpr int AddressColumn = 7;
inline constexpr int SizeColumn = AddressColumn + AddressDigits + 1;
// Segment table.
inline constexpr int SegmentIdentColumn = SizeColumn + AddressDigits + 2;
inline constexpr int SegmentNameColumn = SegmentIdentColumn + 24;
// Detailed map of segments.
inline constexpr int ModuleNameColumn = SizeColumn + AddressDigits + 36;
// Publics by value: the name runs to the end of the line, since C++ names hold blanks.
inline constexpr int PublicNameColumn = AddressColumn + AddressDigits + 7;
// Line numbers: entries of this width; within an entry starting after column k the number begins
// at the first non-blank from k + 1, the segment id at k + 8, the address at k + 13.
inline constexpr int LineEntryWidth = 12 + AddressDigits;
inline constexpr int LineIdOffset = 8;
inline constexpr int LineAddressOffset = 13;

} // namespace MapLayout
