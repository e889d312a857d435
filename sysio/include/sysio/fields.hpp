#pragma once
// One-field formatters (I, I0, F, E, D, A) with the exact bytes of fixed-width text records, and the
// locale-free number parsers of the readers. Numbers go through std::to_chars / std::from_chars only.
#include <cstdint>
#include <string>
#include <string_view>

namespace sysio {

// Appenders: write one field onto `out` and return false when the field is in error (the value does
// not fit and w asterisks were written, a real is not finite, a text is too long or holds CR/LF).
// The bytes written are the Fortran ones in every case.
bool put_i(std::string& out, long long v, int w);                         // Iw; w == 0 is I0
bool put_i0(std::string& out, long long v);                               // minimal width, no blanks
bool put_f(std::string& out, double v, int w, int d);                     // Fw.d
bool put_e(std::string& out, double v, int w, int d, char letter = 'E');  // Ew.d, Dw.d with 'D'
bool put_a(std::string& out, std::string_view s, int w);                  // Aw: cut or pad right; w < 0: A (as is)

// Widened forms for texts that people read (spreadsheets): the value at the width it needs, never
// asterisks. Integer: I0 right-aligned in w; F: the full fixed text; E/D: the leading 0 kept.
void put_i_wide(std::string& out, long long v, int w);
void put_f_wide(std::string& out, double v, int w, int d);
void put_e_wide(std::string& out, double v, int w, int d, char letter = 'E');

// Single fields for labels and names: "F4.2, leading blanks removed" is trim_left(f(v, 4, 2)).
std::string i(long long v, int w);
std::string i0(long long v);
std::string f(double v, int w, int d);
std::string e(double v, int w, int d);
std::string d(double v, int w, int d);

// List-directed output of single values (point information): integers as I0, reals as the shortest
// text that reads back to the same value ("12.5", "-0.001", "1e+20").
std::string list_value(long long v);
std::string list_value(float v);
std::string list_value(double v);

// Blanks (0x20) only: a tab is data.
std::string_view trim_left(std::string_view s);
std::string_view trim_right(std::string_view s);
std::string_view trim(std::string_view s);

// Result of a text read.
enum class ReadStatus { Ok, Eof, Bad };

// Number tokens (no surrounding blanks): integer [+-]digits within int32; real [+-] then digits[.digits],
// digits. or .digits, then an optional exponent (letter E e D d with optional sign, or a sign alone:
// "1.5-3"). An integer token is a valid real. A float is parsed straight to float (rounded once).
// Overflow is Bad; underflow gives a zero of the same sign.
ReadStatus parse_int_token(std::string_view tok, std::int32_t& v);
ReadStatus parse_real_token(std::string_view tok, float& v);
ReadStatus parse_real_token(std::string_view tok, double& v);

// Internal read of the first value of a string (blanks, tabs and one comma separate): Eof when the
// string holds no value, Bad when the first token is not a number of the type.
ReadStatus parse_int(std::string_view s, std::int32_t& v);
ReadStatus parse_real(std::string_view s, float& v);
ReadStatus parse_real(std::string_view s, double& v);

}  // namespace sysio
