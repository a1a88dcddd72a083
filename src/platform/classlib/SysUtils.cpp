/*
 * Gives the class library's general helpers over the platform: OS-error exceptions, integer and
 * float conversion both ways, the Format formatter, ASCII and single-byte case helpers with
 * 1-based positions, file-name splitting, file and folder calls, command-line splitting, C-string
 * copies, day-fraction times and resource strings. Float output goes through a Decimal of
 * significant digits that generalFloat, fixedFloat and scientificFloat round half away from zero
 * and lay out, and Format sends its e, f, n and g specifiers to those same routines. Parsing and
 * formatting read the shared DecimalSeparator and ThousandSeparator at call time. Conversion
 * failures raise EConvertError, while the Try forms return false and leave their output untouched.
 */
#include "platform/classlib/SysUtils.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>

#include "platform/classlib/Filer.h"
#include "platform/os/kernel/Files.h"
#include "platform/os/kernel/KernelObject.h"
#include "platform/os/kernel/Locale.h"
#include "platform/os/kernel/Module.h"
#include "platform/os/kernel/Paths.h"
#include "platform/os/kernel/Resource.h"
#include "platform/os/kernel/SysInfo.h"
#include "platform/os/user/MessageBox.h"

#include <chrono>
#include <ctime>

// ---------------------------------------------------------------------------
// Exceptions.

Exception::Exception(const std::string& AFormat, std::initializer_list<TVarRec> Args)
    : FMessage(Format(AFormat, Args)) {}

void Abort() { throw EAbort("Operation aborted"); }

// The calling thread's last error is read at once, so no platform call may run between the failing
// one and this.
void RaiseLastOSError() { RaiseLastOSError(GetLastError()); }

// A zero code means the failed call recorded no error, so a generic EOSError without a code is
// thrown instead.
void RaiseLastOSError(DWORD LastError) {
  if (LastError != 0) {
    // For code 5 the message is "System Error.  Code: 5." followed by a line break and "Access is
    // denied."; SetErrorCode keeps the number for handlers.
    EOSError e("System Error.  Code: %d.\r\n%s", {static_cast<long long>(LastError), SysErrorMessage(LastError)});
    e.SetErrorCode(LastError);
    throw e;
  }
  throw EOSError("A call to an OS function failed");
}

// Finds the code by a linear search of a fixed table; any code not listed yields an empty string.
std::string SysErrorMessage(DWORD ErrorCode) {
  // The platform's own texts for the codes this system meets; others get
  // the text the platform gives for a code it does not know.
  struct Entry {
    DWORD code;
    const char* text;
  };
  // Entries are compared by exact code and need no order; if a code were listed twice, the first
  // entry would win.
  static const Entry table[] = {
      {0, "The operation completed successfully."},
      {1, "Incorrect function."},
      {2, "The system cannot find the file specified."},
      {3, "The system cannot find the path specified."},
      {4, "The system cannot open the file."},
      {5, "Access is denied."},
      {6, "The handle is invalid."},
      {8, "Not enough storage is available to process this command."},
      {11, "An attempt was made to load a program with an incorrect format."},
      {15, "The system cannot find the drive specified."},
      {17, "The system cannot move the file to a different disk drive."},
      {18, "There are no more files."},
      {19, "The media is write protected."},
      {32, "The process cannot access the file because it is being used by another process."},
      {38, "Reached the end of the file."},
      {50, "The request is not supported."},
      {80, "The file exists."},
      {87, "The parameter is incorrect."},
      {109, "The pipe has been ended."},
      {112, "There is not enough space on the disk."},
      {122, "The data area passed to a system call is too small."},
      {123, "The filename, directory name, or volume label syntax is incorrect."},
      {126, "The specified module could not be found."},
      {127, "The specified procedure could not be found."},
      {145, "The directory is not empty."},
      {183, "Cannot create a file when that file already exists."},
      {203, "The system could not find the environment option that was entered."},
      {206, "The filename or extension is too long."},
      {234, "More data is available."},
      {259, "No more data is available."},
      {1400, "Invalid window handle."},
      {1401, "Invalid menu handle."},
      {1407, "Cannot find window class."},
      {1410, "Class already exists."},
      {1812, "The specified image file did not contain a resource section."},
      {1813, "The specified resource type cannot be found in the image file."},
      {1814, "The specified resource name cannot be found in the image file."},
      {1815, "The specified resource language ID cannot be found in the image file."},
      {1009, "The configuration registry database is corrupt."},
      {1010, "The configuration registry key is invalid."},
      {1012, "The configuration registry key could not be read."},
      {1013, "The configuration registry key could not be written."},
      {1018, "Illegal operation attempted on a registry key that has been marked for deletion."},
  };
  for (const Entry& e : table)
    if (e.code == ErrorCode) return e.text;
  // RaiseLastOSError then gets a message that ends right after its line break.
  return "";
}

// ---------------------------------------------------------------------------
// Integers.

std::string IntToStr(std::int64_t Value) { return std::to_string(Value); }

// Emits upper-case hex digits from the low end, with at least one digit even for zero because of
// the do-while, then pads on the left with zeros to Digits. For example, 255 with 4 gives "00FF",
// and with 0 gives "FF".
std::string qv::classlib::hexDigits(std::uint64_t Bits, int Digits) {
  static const char hex[] = "0123456789ABCDEF";
  std::uint64_t v = Bits;
  std::string out;
  do {
    out.insert(out.begin(), hex[v & 0xF]);
    v >>= 4;
  } while (v);
  // Padding never goes past 32 digits, and a longer result from the loop is never cut.
  if (Digits > 32) Digits = 32;
  if (static_cast<int>(out.size()) < Digits) out.insert(0, static_cast<std::size_t>(Digits) - out.size(), '0');
  return out;
}

namespace {

// The class library's Val for integers: leading blanks, a sign, "$" / "x" /
// "0x" for hexadecimal, then digits to the end. Hexadecimal may use the whole
// unsigned range of the type (so "$FFFFFFFF" is -1 for 32 bits).
bool parseInteger(const std::string& s, int bits, std::int64_t& out) {
  // Only spaces are skipped, not tabs, and nothing may follow the digits, so " 12" parses while
  // "12 " fails.
  std::size_t i = 0, n = s.size();
  while (i < n && s[i] == ' ') ++i;
  bool neg = false;
  if (i < n && (s[i] == '+' || s[i] == '-')) {
    neg = s[i] == '-';
    ++i;
  }
  bool hex = false;
  // A lone "x" counts as a prefix too, so "x1F" reads as 31; "0x" is tested only when a character
  // follows the 0.
  if (i < n && (s[i] == '$' || s[i] == 'x' || s[i] == 'X')) {
    hex = true;
    ++i;
  } else if (i + 1 < n && s[i] == '0' && (s[i + 1] == 'x' || s[i + 1] == 'X')) {
    hex = true;
    i += 2;
  }
  // A string with nothing after the sign and prefix, such as "-" or "$", fails.
  if (i >= n) return false;
  // Has every bit of the type's width set; 64 bits get their own branch because shifting a 64-bit
  // value by 64 is undefined.
  const std::uint64_t typeMask = bits == 64 ? ~std::uint64_t{0} : ((std::uint64_t{1} << bits) - 1);
  std::uint64_t v = 0;
  for (; i < n; ++i) {
    unsigned char c = static_cast<unsigned char>(s[i]);
    unsigned d;
    if (c >= '0' && c <= '9')
      d = c - '0';
    else if (hex && c >= 'a' && c <= 'f')
      d = c - 'a' + 10;
    else if (hex && c >= 'A' && c <= 'F')
      d = c - 'A' + 10;
    else
      return false;
    if (hex) {
      // Stops before a shift would carry bits past the type's width. For 32 bits the bound is
      // 0x0FFFFFFF, so a ninth significant digit fails, while leading zeros, which keep v at 0,
      // pass.
      if (v > (typeMask >> 4)) return false;
      v = (v << 4) | d;
    } else {
      // Magnitude limit: 2^(bits-1) for negative, 2^(bits-1)-1 for positive.
      const std::uint64_t limit = (std::uint64_t{1} << (bits - 1)) - (neg ? 0 : 1);
      // Keeps v * 10 + d within limit without overflow. For positive 32-bit input, v = 214748364
      // accepts d = 7 (giving 2147483647) but rejects d = 8; the negative limit lets "-2147483648"
      // through.
      if (v > (limit - d) / 10) return false;
      v = v * 10 + d;
    }
  }
  if (hex) {
    // Reinterpret in the type's width, then apply the sign.
    std::int64_t sv;
    if (bits == 64) {
      sv = static_cast<std::int64_t>(v);
    } else {
      sv = static_cast<std::int64_t>(v);
      // The bits above the type's sign bit are subtracted out, so 0xFFFFFFFF at 32 bits becomes -1
      // and 0x7FFFFFFF stays 2147483647.
      if (v & (std::uint64_t{1} << (bits - 1))) sv -= static_cast<std::int64_t>(std::uint64_t{1} << bits);
    }
    // Negation runs in unsigned arithmetic, so negating the most negative value wraps instead of
    // overflowing.
    out = neg ? static_cast<std::int64_t>(0 - static_cast<std::uint64_t>(sv)) : sv;
    if (bits < 64) {
      // Keep the result in the type's range, as the type would wrap it.
      std::int64_t mod = static_cast<std::int64_t>(std::uint64_t{1} << bits);
      std::int64_t half = mod / 2;
      // For example, "-$80000000" at 32 bits gives sv = -2147483648, negation makes +2147483648,
      // and this step wraps it back to -2147483648.
      if (out >= half) out -= mod;
      if (out < -half) out += mod;
    }
    return true;
  }
  // Decimal magnitudes were bounded above, so the unsigned negation lands exactly on the negative
  // value, including -2^63 for 64 bits.
  out = neg ? static_cast<std::int64_t>(0 - v) : static_cast<std::int64_t>(v);
  return true;
}

// StrToInt and StrToInt64 share this, so both report one message quoting the rejected text.
[[noreturn]] void invalidInteger(const std::string& s) { throw EConvertError("'%s' is not a valid integer value", {s}); }

}  // namespace

bool TryStrToInt(const std::string& S, int& Value) {
  std::int64_t v;
  if (!parseInteger(S, 32, v)) return false;
  // The narrowing cannot lose bits, because parseInteger with 32 bits already kept the value in
  // int range.
  Value = static_cast<int>(v);
  return true;
}

bool TryStrToInt64(const std::string& S, std::int64_t& Value) { return parseInteger(S, 64, Value); }

int StrToInt(const std::string& S) {
  int v;
  if (!TryStrToInt(S, v)) invalidInteger(S);
  return v;
}

std::int64_t StrToInt64(const std::string& S) {
  std::int64_t v;
  if (!TryStrToInt64(S, v)) invalidInteger(S);
  return v;
}

// Any failure, overflow included, yields Default; no exception escapes.
int StrToIntDef(const std::string& S, int Default) {
  int v;
  return TryStrToInt(S, v) ? v : Default;
}

std::int64_t StrToInt64Def(const std::string& S, std::int64_t Default) {
  std::int64_t v;
  return TryStrToInt64(S, v) ? v : Default;
}

// ---------------------------------------------------------------------------
// Floats.

namespace {
// GetLocaleInfo counts the terminating zero, so a result above 1 means at least one character came
// back. Only the first character is used, and a failed or empty lookup gives the fallback.
char localeChar(LCTYPE type, char fallback) {
  char buf[8] = {};
  return GetLocaleInfo(LOCALE_USER_DEFAULT, type, buf, sizeof buf) > 1 ? buf[0] : fallback;
}
}  // namespace

// Read once during static initialisation; GetFormatSettings reads both again from the current user
// locale.
char DecimalSeparator = localeChar(LOCALE_SDECIMAL, '.');
char ThousandSeparator = localeChar(LOCALE_STHOUSAND, ',');

void GetFormatSettings() {
  DecimalSeparator = localeChar(LOCALE_SDECIMAL, '.');
  ThousandSeparator = localeChar(LOCALE_STHOUSAND, ',');
}

namespace {

// A finite value as decimal digits: value = 0.digits * 10^exp. The
// class library rounds on these decimal digits, halves away from zero, so
// 2.5 shows as "3" with no decimals (not as the binary rounding's "2").
struct Decimal {
  // The significant decimal digits, most significant first, with no point.
  std::string digits;
  // The point's position relative to the digits: 2.5 is 0.25 * 10^1, so its exp is 1.
  int exp = 0;
  // Taken from the sign bit, so negative zero is marked negative too.
  bool neg = false;
};

// "%.16e" gives 17 significant digits. For example, 2.5 prints as 2.5000000000000000e+00, the loop
// collects "25000000000000000", and exp becomes 0 + 1 = 1.
Decimal toDecimal(double v) {
  Decimal d;
  d.neg = std::signbit(v);
  // Zero is handled apart: digits "0" with exp 0 is the zero form that isZero and the rounding
  // code test for.
  if (v == 0) {
    d.digits = "0";
    return d;
  }
  char buf[64];
  std::snprintf(buf, sizeof buf, "%.16e", std::fabs(v));
  const char* p = buf;
  for (; *p && *p != 'e'; ++p)
    if (*p >= '0' && *p <= '9') d.digits += *p;
  d.exp = (*p == 'e' ? std::atoi(p + 1) : 0) + 1;
  return d;
}

bool isZero(const Decimal& d) { return d.digits.find_first_not_of('0') == std::string::npos; }

// Keeps `keep` significant digits.
void roundDecimal(Decimal& d, int keep) {
  if (isZero(d)) return;
  // Nothing is dropped when keep already covers every digit.
  if (keep >= static_cast<int>(d.digits.size())) return;
  // A negative keep puts the rounding position left of the first digit, so the value becomes zero;
  // fixedFloat reaches this for 0.004 with no decimals (exp -2).
  if (keep < 0) {
    d.digits = "0";
    d.exp = 0;
    return;
  }
  // Rounds half away from zero by looking only at the first dropped digit: "25" kept to one digit
  // gives "3".
  bool up = d.digits[static_cast<std::size_t>(keep)] >= '5';
  d.digits.resize(static_cast<std::size_t>(keep));
  if (up) {
    int i = keep - 1;
    while (i >= 0 && d.digits[static_cast<std::size_t>(i)] == '9') d.digits[static_cast<std::size_t>(i--)] = '0';
    // The carry ran past the first digit, as when "995" is kept to two digits. The kept digits
    // become "00", a leading 1 goes in front, and exp grows by one, giving "100".
    if (i < 0) {
      d.digits.insert(0, 1, '1');
      ++d.exp;
    } else {
      ++d.digits[static_cast<std::size_t>(i)];
    }
  }
  // With keep 0 and no round-up, the digits are now empty (0.4 with no decimals); both that and an
  // all-zero result are reset to the zero form.
  if (d.digits.empty() || isZero(d)) {
    d.digits = "0";
    d.exp = 0;
  }
}

// At least one digit stays, so "0" remains "0".
void stripTrailingZeros(Decimal& d) {
  while (d.digits.size() > 1 && d.digits.back() == '0') d.digits.pop_back();
}

// Reached only for non-finite values: NaN is tested first, then the sign picks the infinity.
std::string specialFloat(double v) {
  if (std::isnan(v)) return "NAN";
  return v < 0 ? "-INF" : "INF";
}

// The class library's general format: fixed while the decimal point falls
// within Precision digits and the value is not below 1E-5, else scientific
// with the shortest exponent.
std::string generalFloat(double v, int precision) {
  if (!std::isfinite(v)) return specialFloat(v);
  // Precision is held to 1..17, the count of digits toDecimal produces.
  if (precision < 1) precision = 1;
  if (precision > 17) precision = 17;
  Decimal d = toDecimal(v);
  roundDecimal(d, precision);
  stripTrailingZeros(d);
  // A value that rounds to zero prints as plain "0", with no sign.
  if (isZero(d)) return "0";
  const std::string& digits = d.digits;
  const int exp = d.exp;
  std::string out = d.neg ? "-" : "";
  // Switches to scientific when the integer part needs more than precision digits or more than
  // three zeros follow the point. At 15 digits, 1E20 gives "1E20", 0.0001 (exp -3) stays "0.0001",
  // and 0.00001 (exp -4) gives "1E-5".
  if (exp > precision || exp < -3) {
    out += digits[0];
    if (digits.size() > 1) {
      out += DecimalSeparator;
      out += digits.substr(1);
    }
    out += 'E';
    // The exponent is exp - 1 because the digits are laid out as d.ddd; it has no plus sign and no
    // padding.
    int e = exp - 1;
    if (e < 0) out += '-';
    out += std::to_string(std::abs(e));
    return out;
  }
  // A pure fraction: 0.00123 has digits "123" and exp -2, so two zeros follow "0." to give
  // "0.00123".
  if (exp <= 0) {
    out += '0';
    out += DecimalSeparator;
    out.append(static_cast<std::size_t>(-exp), '0');
    out += digits;
    return out;
  }
  // An integer with more places than digits is padded with zeros: 1200 has digits "12" and exp 4.
  if (static_cast<int>(digits.size()) <= exp) {
    out += digits;
    out.append(static_cast<std::size_t>(exp) - digits.size(), '0');
    return out;
  }
  // Otherwise the point splits the digits: "12345" with exp 4 gives "1234.5".
  out += digits.substr(0, static_cast<std::size_t>(exp));
  out += DecimalSeparator;
  out += digits.substr(static_cast<std::size_t>(exp));
  return out;
}

std::string fixedFloat(double v, int decimals, bool thousands) {
  if (!std::isfinite(v)) return specialFloat(v);
  // Decimals are held to 0..18.
  if (decimals < 0) decimals = 0;
  if (decimals > 18) decimals = 18;
  Decimal d = toDecimal(v);
  // Keeping exp + decimals significant digits rounds at the last decimal place. 1234.567 with 2
  // decimals keeps 6 digits, "123457", and 0.05 with 1 decimal keeps 0 digits and rounds up to "1"
  // with exp 0, printing "0.1".
  roundDecimal(d, d.exp + decimals);
  // Positions outside the digits read as '0'. This fills the trailing zeros of large integers and
  // the leading zeros of fractions: 0.0123 with 4 decimals has exp -1, so the decimals read
  // positions -1 to 2 and give "0123".
  auto digitAt = [&d](int i) {  // i-th digit counted from the decimal point's left
    return (i >= 0 && i < static_cast<int>(d.digits.size())) ? d.digits[static_cast<std::size_t>(i)] : '0';
  };
  std::string intPart;
  for (int i = 0; i < d.exp; ++i) intPart += digitAt(i);
  // A value below one has no integer digits and gets a single 0.
  if (intPart.empty()) intPart = "0";
  std::string frac;
  for (int i = 0; i < decimals; ++i) frac += digitAt(d.exp + i);
  if (thousands) {
    std::string grouped;
    int n = static_cast<int>(intPart.size());
    for (int i = 0; i < n; ++i) {
      // A separator goes before each position with a multiple of three digits to its right:
      // "1234567" becomes "1,234,567".
      if (i > 0 && (n - i) % 3 == 0) grouped += ThousandSeparator;
      grouped += intPart[static_cast<std::size_t>(i)];
    }
    intPart = grouped;
  }
  // A value that rounds to zero shows no sign.
  std::string out = (d.neg && !isZero(d)) ? "-" : "";
  out += intPart;
  if (!frac.empty()) {
    out += DecimalSeparator;
    out += frac;
  }
  return out;
}

// "-d.dddE+ddd": Precision significant digits, at least three exponent digits.
std::string scientificFloat(double v, int precision) {
  if (!std::isfinite(v)) return specialFloat(v);
  if (precision < 1) precision = 1;
  if (precision > 17) precision = 17;
  Decimal d = toDecimal(v);
  roundDecimal(d, precision);
  // Zero keeps exponent 0; any other value uses exp - 1 for the d.ddd layout.
  int ex = isZero(d) ? 0 : d.exp - 1;
  // Pads with zeros to exactly precision digits. 12345 with 3 gives "123" and then "1.23E+004";
  // zero with 3 gives "0.00E+000".
  d.digits.resize(static_cast<std::size_t>(precision), '0');
  std::string out = d.neg ? "-" : "";
  out += d.digits[0];
  if (precision > 1) {
    out += DecimalSeparator;
    out += d.digits.substr(1);
  }
  char eb[16];
  std::snprintf(eb, sizeof eb, "E%c%03d", ex < 0 ? '-' : '+', std::abs(ex));
  return out + eb;
}

}  // namespace

// Uses fifteen significant digits in the general format: 1/3 gives "0.333333333333333".
std::string FloatToStr(double Value) { return generalFloat(Value, 15); }

bool TryStrToFloat(const std::string& S, double& Value) {
  // After trimming, the input may hold only an optional sign, digits, the locale's
  // DecimalSeparator with more digits, and an optional exponent. Any other character, a thousands
  // separator included, fails.
  std::string t = Trim(S);
  // The number is rebuilt in c with '.' as its separator, so with DecimalSeparator ',' the input
  // "1,5" reaches strtod as "1.5".
  std::string c;
  std::size_t i = 0, n = t.size();
  if (i < n && (t[i] == '+' || t[i] == '-')) c += t[i++];
  bool digits = false;
  while (i < n && t[i] >= '0' && t[i] <= '9') {
    c += t[i++];
    digits = true;
  }
  if (i < n && t[i] == DecimalSeparator) {
    c += '.';
    ++i;
    while (i < n && t[i] >= '0' && t[i] <= '9') {
      c += t[i++];
      digits = true;
    }
  }
  // At least one digit is needed on either side of the separator, so "." and "-" fail while ".5"
  // and "5." pass.
  if (!digits) return false;
  if (i < n && (t[i] == 'e' || t[i] == 'E')) {
    c += 'e';
    ++i;
    if (i < n && (t[i] == '+' || t[i] == '-')) c += t[i++];
    bool ed = false;
    while (i < n && t[i] >= '0' && t[i] <= '9') {
      c += t[i++];
      ed = true;
    }
    // An exponent marker without digits, as in "1e", fails.
    if (!ed) return false;
  }
  if (i != n) return false;
  double v = std::strtod(c.c_str(), nullptr);
  // Values beyond double range, such as "1e400", come back infinite and are refused.
  if (!std::isfinite(v)) return false;
  Value = v;
  return true;
}

TDateTime EncodeTime(WORD Hour, WORD Min, WORD Sec, WORD MSec) {
  if (Hour > 23 || Min > 59 || Sec > 59 || MSec > 999) throw EConvertError("Invalid argument to time encode");
  // Gives the fraction of a day: 12:00:00.000 is 43200000 of 86400000 milliseconds, which is 0.5.
  return (((Hour * 60.0 + Min) * 60.0 + Sec) * 1000.0 + MSec) / 86400000.0;
}

void DecodeTime(TDateTime DateTime, WORD& Hour, WORD& Min, WORD& Sec, WORD& MSec) {
  constexpr long long kMSecsPerDay = 86400000;
  // Only the absolute fractional part counts, so a negative date still yields a time of day. The
  // final modulo turns a fraction that rounds up to a full day back into 0:00:00.000. For example,
  // 0.75 gives 64800000 ms, which is 18:00:00.000.
  long long ms = std::llround(std::fabs(DateTime - std::trunc(DateTime)) * kMSecsPerDay) % kMSecsPerDay;
  MSec = static_cast<WORD>(ms % 1000);
  ms /= 1000;
  Sec = static_cast<WORD>(ms % 60);
  ms /= 60;
  Min = static_cast<WORD>(ms % 60);
  Hour = static_cast<WORD>(ms / 60);
}

double StrToFloat(const std::string& S) {
  double v;
  if (!TryStrToFloat(S, v)) throw EConvertError("'%s' is not a valid floating point value", {S});
  return v;
}

double StrToFloatDef(const std::string& S, double Default) {
  double v;
  return TryStrToFloat(S, v) ? v : Default;
}

// ---------------------------------------------------------------------------
// Format.

namespace {

// Both of these errors quote the whole format string, not just the specifier that failed.
[[noreturn]] void formatError(const std::string& fmt) {
  throw EConvertError("Format '%s' invalid or incompatible with argument", {fmt});
}
[[noreturn]] void argumentMissing(const std::string& fmt) { throw EConvertError("No argument for format '%s'", {fmt}); }

// Walks the format once. Plain text is copied, "%%" gives one percent sign, and each specifier
// takes the next argument unless an index prefix has moved the position.
std::string formatImpl(const std::string& fmt, const TVarRec* args, int argCount) {
  std::string out;
  int argIndex = 0;
  std::size_t i = 0, n = fmt.size();
  // Every argument taken, '*' widths included, goes through here, so running out of arguments
  // raises instead of reading past the array.
  auto next = [&]() -> const TVarRec& {
    if (argIndex >= argCount) argumentMissing(fmt);
    return args[argIndex++];
  };
  // A number in the format or "*" taking an integer argument.
  auto number = [&](int& value) -> bool {
    // A '*' takes its value from the next argument, which must be an integer.
    if (i < n && fmt[i] == '*') {
      ++i;
      const TVarRec& a = next();
      if (a.VType != TVarRec::vtInteger && a.VType != TVarRec::vtUnsigned) formatError(fmt);
      value = static_cast<int>(a.VInteger);
      return true;
    }
    if (i < n && fmt[i] >= '0' && fmt[i] <= '9') {
      long long v = 0;
      while (i < n && fmt[i] >= '0' && fmt[i] <= '9') {
        v = v * 10 + (fmt[i] - '0');
        // Literal numbers are capped so the accumulator stays well inside int.
        if (v > 0x7FFFFFF) formatError(fmt);
        ++i;
      }
      value = static_cast<int>(v);
      return true;
    }
    return false;
  };
  while (i < n) {
    char ch = fmt[i];
    if (ch != '%') {
      out += ch;
      ++i;
      continue;
    }
    ++i;
    if (i < n && fmt[i] == '%') {
      out += '%';
      ++i;
      continue;
    }
    // [index:][-][width][.prec]type
    bool left = false;
    int width = -1, prec = -1;
    int first = -1;
    bool haveFirst = number(first);
    // A number followed by ':' is an argument index: Format("%1:s %0:s", {"a", "b"}) gives "b a",
    // and later specifiers go on from after that index.
    if (haveFirst && i < n && fmt[i] == ':') {
      ++i;
      // Only a '*' index can be negative here.
      if (first < 0) formatError(fmt);
      argIndex = first;
      haveFirst = false;
    }
    // This branch runs when no number was read yet or after an index, and reads the '-' flag and
    // width now. A bare leading number was itself the width, so "%5d" pads to 5, while '-' must
    // come first, as in "%-5d".
    if (!haveFirst) {
      if (i < n && fmt[i] == '-') {
        left = true;
        ++i;
      }
      number(width);
    } else {
      width = first;
    }
    if (i < n && fmt[i] == '.') {
      ++i;
      // A '.' with no number sets precision 0, which cuts an 's' argument to nothing.
      if (!number(prec)) prec = 0;
    }
    // A format that ends inside a specifier is an error.
    if (i >= n) formatError(fmt);
    // Clearing bit 5 upper-cases ASCII letters, so "%d" and "%D" name the same specifier.
    char type = static_cast<char>(fmt[i] & 0xDF);  // upper case
    ++i;
    const TVarRec& a = next();
    bool isInt = a.VType == TVarRec::vtInteger || a.VType == TVarRec::vtUnsigned;
    std::string s;
    switch (type) {
      case 'D': {
        if (!isInt) formatError(fmt);
        std::uint64_t mag;
        bool neg = false;
        if (a.VType == TVarRec::vtInteger && a.VInteger < 0) {
          neg = true;
          // The magnitude is taken in unsigned arithmetic, so the most negative integer prints
          // correctly.
          mag = 0 - static_cast<std::uint64_t>(a.VInteger);
        } else {
          mag = static_cast<std::uint64_t>(a.VInteger);
        }
        s = std::to_string(mag);
        // Precision is a minimum digit count for the magnitude, and the sign is added after
        // padding, so -7 with "%.3d" gives "-007".
        if (prec > 0 && static_cast<int>(s.size()) < prec) s.insert(0, static_cast<std::size_t>(prec) - s.size(), '0');
        if (neg) s.insert(0, 1, '-');
        break;
      }
      case 'U':
      case 'X': {
        if (!isInt) formatError(fmt);
        std::uint64_t v = static_cast<std::uint64_t>(a.VInteger);
        // A negative 32-bit integer shows as its unsigned 32-bit value.
        if (a.VType == TVarRec::vtInteger && a.VInteger < 0 && a.VInteger >= -2147483648LL) v &= 0xFFFFFFFFu;
        s = type == 'U' ? std::to_string(v) : qv::classlib::hexDigits(v, 0);
        if (prec > 0 && static_cast<int>(s.size()) < prec) s.insert(0, static_cast<std::size_t>(prec) - s.size(), '0');
        break;
      }
      case 'E':
        if (a.VType != TVarRec::vtExtended) formatError(fmt);
        // 'e' and 'g' default to 15 digits, 'f' and 'n' to 2 decimals, and 'n' also groups
        // thousands.
        s = scientificFloat(a.VExtended, prec < 0 ? 15 : prec);
        break;
      case 'F':
      case 'N':
        if (a.VType != TVarRec::vtExtended) formatError(fmt);
        s = fixedFloat(a.VExtended, prec < 0 ? 2 : prec, type == 'N');
        break;
      case 'G':
        if (a.VType != TVarRec::vtExtended) formatError(fmt);
        s = generalFloat(a.VExtended, prec < 0 ? 15 : prec);
        break;
      case 'S':
        if (a.VType != TVarRec::vtString && a.VType != TVarRec::vtChar) formatError(fmt);
        s = a.VString;
        // Precision cuts strings but never pads them.
        if (prec >= 0 && static_cast<int>(s.size()) > prec) s.resize(static_cast<std::size_t>(prec));
        break;
      case 'P':
        if (a.VType != TVarRec::vtPointer) formatError(fmt);
        // Pointers print as at least eight upper-case hex digits.
        s = qv::classlib::hexDigits(reinterpret_cast<std::uintptr_t>(a.VPointer), 8);
        break;
      default:
        formatError(fmt);
    }
    // Width pads with spaces only and never truncates; '-' puts the padding on the right.
    if (width > 0 && static_cast<int>(s.size()) < width) {
      std::string pad(static_cast<std::size_t>(width) - s.size(), ' ');
      s = left ? s + pad : pad + s;
    }
    out += s;
  }
  return out;
}

}  // namespace

std::string Format(const std::string& AFormat, std::initializer_list<TVarRec> Args) {
  return formatImpl(AFormat, Args.begin(), static_cast<int>(Args.size()));
}

std::string Format(const std::string& AFormat, const TVarRecs& Args) {
  return formatImpl(AFormat, Args.data(), static_cast<int>(Args.size()));
}

// ---------------------------------------------------------------------------
// Text.

std::string Trim(const std::string& S) { return TrimLeft(TrimRight(S)); }

// Anything at or below space counts as blank, so tabs, line breaks and other control characters
// are trimmed too.
std::string TrimLeft(const std::string& S) {
  std::size_t i = 0;
  while (i < S.size() && static_cast<unsigned char>(S[i]) <= ' ') ++i;
  return S.substr(i);
}

std::string TrimRight(const std::string& S) {
  std::size_t n = S.size();
  while (n > 0 && static_cast<unsigned char>(S[n - 1]) <= ' ') --n;
  return S.substr(0, n);
}

// Changes ASCII letters only; bytes above 127 pass unchanged, unlike AnsiUpperCase.
std::string UpperCase(const std::string& S) {
  std::string r = S;
  for (char& c : r)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
  return r;
}

std::string LowerCase(const std::string& S) {
  std::string r = S;
  for (char& c : r)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + 32);
  return r;
}

char AnsiUpperChar(char C) {
  unsigned char c = static_cast<unsigned char>(C);
  if (c >= 'a' && c <= 'z') return static_cast<char>(c - 32);
  // Bytes 0xE0 to 0xFE move down by 32, except 0xF7, which stays as it is; the switch covers
  // letters outside these ranges.
  if (c >= 0xE0 && c <= 0xFE && c != 0xF7) return static_cast<char>(c - 32);
  switch (c) {
    case 0x9A: return static_cast<char>(0x8A);  // s caron
    case 0x9C: return static_cast<char>(0x8C);  // oe
    case 0x9E: return static_cast<char>(0x8E);  // z caron
    case 0xFF: return static_cast<char>(0x9F);  // y diaeresis
    default: return C;
  }
}

char AnsiLowerChar(char C) {
  unsigned char c = static_cast<unsigned char>(C);
  if (c >= 'A' && c <= 'Z') return static_cast<char>(c + 32);
  // Mirrors AnsiUpperChar: 0xC0 to 0xDE move up by 32, except 0xD7, and the switch maps back the
  // same four letters.
  if (c >= 0xC0 && c <= 0xDE && c != 0xD7) return static_cast<char>(c + 32);
  switch (c) {
    case 0x8A: return static_cast<char>(0x9A);
    case 0x8C: return static_cast<char>(0x9C);
    case 0x8E: return static_cast<char>(0x9E);
    case 0x9F: return static_cast<char>(0xFF);
    default: return C;
  }
}

// Works byte by byte, so the length never changes; StringReplace relies on that to map match
// positions back onto the original.
std::string AnsiUpperCase(const std::string& S) {
  std::string r = S;
  for (char& c : r) c = AnsiUpperChar(c);
  return r;
}

std::string AnsiLowerCase(const std::string& S) {
  std::string r = S;
  for (char& c : r) c = AnsiLowerChar(c);
  return r;
}

namespace {
int sign(int v) { return v < 0 ? -1 : (v > 0 ? 1 : 0); }

// Compares folded bytes as unsigned values and returns their difference at the first mismatch, or
// else the length difference. "abc" against "abd" gives -1, and "ab" against "abc" gives -1.
template <class Fold>
int compareFolded(const std::string& a, const std::string& b, Fold fold) {
  std::size_t n = std::min(a.size(), b.size());
  for (std::size_t i = 0; i < n; ++i) {
    int ca = static_cast<unsigned char>(fold(a[i]));
    int cb = static_cast<unsigned char>(fold(b[i]));
    if (ca != cb) return ca - cb;
  }
  return static_cast<int>(a.size()) - static_cast<int>(b.size());
}

char asciiUpper(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 32) : c; }
char identity(char c) { return c; }
}  // namespace

int CompareStr(const std::string& S1, const std::string& S2) { return compareFolded(S1, S2, identity); }
// Folds ASCII letters only, so accented letters compare by their raw bytes.
int CompareText(const std::string& S1, const std::string& S2) { return compareFolded(S1, S2, asciiUpper); }
bool SameText(const std::string& S1, const std::string& S2) { return CompareText(S1, S2) == 0; }
bool SameStr(const std::string& S1, const std::string& S2) { return S1 == S2; }

int AnsiCompareText(const std::string& S1, const std::string& S2) {
  // Reduced to -1, 0 or 1, unlike CompareText, which returns the raw difference.
  return sign(compareFolded(S1, S2, AnsiUpperChar));
}

int AnsiCompareStr(const std::string& S1, const std::string& S2) {
  int r = AnsiCompareText(S1, S2);
  if (r != 0) return r;
  // Same letters: the first difference in case decides, lower case first.
  for (std::size_t i = 0; i < S1.size(); ++i) {
    if (S1[i] == S2[i]) continue;
    bool lower1 = AnsiUpperChar(S1[i]) != S1[i];
    return lower1 ? -1 : 1;
  }
  return 0;
}

bool AnsiSameText(const std::string& S1, const std::string& S2) { return AnsiCompareText(S1, S2) == 0; }
bool AnsiSameStr(const std::string& S1, const std::string& S2) { return S1 == S2; }

// Positions are 1-based and 0 means not found; an empty Substr always gives 0.
int Pos(const std::string& Substr, const std::string& S) {
  if (Substr.empty()) return 0;
  std::size_t p = S.find(Substr);
  return p == std::string::npos ? 0 : static_cast<int>(p) + 1;
}

int AnsiPos(const std::string& Substr, const std::string& S) { return Pos(Substr, S); }

// An Index below 1 is treated as 1, and Count is cut to what remains. Copy("hello", 2, 3) is "ell"
// and Copy("hello", 4, 10) is "lo".
std::string Copy(const std::string& S, int Index, int Count) {
  int len = static_cast<int>(S.size());
  if (Index < 1) Index = 1;
  if (Count <= 0 || Index > len) return "";
  int avail = len - Index + 1;
  if (Count > avail) Count = avail;
  return S.substr(static_cast<std::size_t>(Index - 1), static_cast<std::size_t>(Count));
}

void Delete(std::string& S, int Index, int Count) {
  int len = static_cast<int>(S.size());
  // Unlike Copy, an Index outside 1..length makes this do nothing instead of clamping.
  if (Index < 1 || Index > len || Count <= 0) return;
  int avail = len - Index + 1;
  if (Count > avail) Count = avail;
  S.erase(static_cast<std::size_t>(Index - 1), static_cast<std::size_t>(Count));
}

void Insert(const std::string& Source, std::string& S, int Index) {
  int len = static_cast<int>(S.size());
  // Index is held to 1..length+1, so a large Index appends.
  if (Index < 1) Index = 1;
  if (Index > len + 1) Index = len + 1;
  S.insert(static_cast<std::size_t>(Index - 1), Source);
}

// Gives the 1-based position of the last character found in Delimiters, or 0 for none.
int LastDelimiter(const std::string& Delimiters, const std::string& S) {
  std::size_t p = S.find_last_of(Delimiters);
  return p == std::string::npos ? 0 : static_cast<int>(p) + 1;
}

std::string StringOfChar(char C, int Count) { return Count > 0 ? std::string(static_cast<std::size_t>(Count), C) : ""; }

std::string StringReplace(const std::string& S, const std::string& OldPattern, const std::string& NewPattern,
                          TReplaceFlags Flags) {
  // An empty pattern would match at every position without advancing, so the text comes back
  // unchanged.
  if (OldPattern.empty()) return S;
  const bool ignoreCase = Flags.Contains(rfIgnoreCase);
  // Matching runs on upper-cased copies while the output is copied from S, so text outside the
  // matches keeps its case. For example, "aXbx" with "x" replaced by "-" (all matches, ignoring
  // case) gives "a-b-".
  const std::string hay = ignoreCase ? AnsiUpperCase(S) : S;
  const std::string needle = ignoreCase ? AnsiUpperCase(OldPattern) : OldPattern;
  std::string out;
  std::size_t from = 0;
  while (true) {
    std::size_t p = hay.find(needle, from);
    if (p == std::string::npos) break;
    out.append(S, from, p - from);
    out += NewPattern;
    from = p + needle.size();
    // Without rfReplaceAll only the first match is replaced.
    if (!Flags.Contains(rfReplaceAll)) break;
  }
  out.append(S, from, std::string::npos);
  return out;
}

std::string QuotedStr(const std::string& S) { return AnsiQuotedStr(S, '\''); }

std::string AnsiQuotedStr(const std::string& S, char Quote) {
  std::string r(1, Quote);
  for (char c : S) {
    r += c;
    // Each quote inside is doubled: it's becomes 'it''s'.
    if (c == Quote) r += c;
  }
  r += Quote;
  return r;
}

std::string AnsiExtractQuotedStr(const char*& P, char Quote) {
  std::string r;
  // P must point at the opening quote; otherwise nothing is read and P is unchanged. On return P
  // sits after the closing quote, or on the terminating zero when none came, and the text read so
  // far is returned.
  if (!P || *P != Quote) return r;
  ++P;
  while (*P) {
    if (*P == Quote) {
      ++P;
      // A doubled quote stands for one quote character, and reading goes on.
      if (*P != Quote) return r;
    }
    r += *P++;
  }
  return r;
}

std::string AnsiDequotedStr(const std::string& S, char Quote) {
  // Text that does not start with Quote passes through as it is; 'it''s' becomes it's.
  if (S.empty() || S[0] != Quote) return S;
  std::string r;
  std::size_t i = 1;
  while (i < S.size()) {
    if (S[i] == Quote) {
      if (i + 1 < S.size() && S[i + 1] == Quote) {
        r += Quote;
        i += 2;
        continue;
      }
      // A closing quote before the end leaves the text as it was.
      if (i + 1 != S.size()) return S;
      return r;
    }
    r += S[i++];
  }
  // No closing quote: the text is not a quoted string.
  return S;
}

bool IsValidIdent(const std::string& Ident) {
  if (Ident.empty()) return false;
  // The accepted characters are ASCII letters, digits and underscore, and the first may not be a
  // digit.
  auto alpha = [](char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_'; };
  if (!alpha(Ident[0])) return false;
  for (char c : Ident)
    if (!alpha(c) && !(c >= '0' && c <= '9')) return false;
  return true;
}

bool IsDelimiter(const std::string& Delimiters, const std::string& S, int Index) {
  if (Index < 1 || Index > static_cast<int>(S.size())) return false;
  return Delimiters.find(S[static_cast<std::size_t>(Index - 1)]) != std::string::npos;
}

std::string AdjustLineBreaks(const std::string& S) {
  std::string r;
  for (std::size_t i = 0; i < S.size(); ++i) {
    char c = S[i];
    // CR, LF and CRLF each become one CRLF, so "a\nb\rc\r\n" gives "a\r\nb\r\nc\r\n"; an LF
    // followed by a CR counts as two breaks.
    if (c == '\r' || c == '\n') {
      r += "\r\n";
      if (c == '\r' && i + 1 < S.size() && S[i + 1] == '\n') ++i;
    } else {
      r += c;
    }
  }
  return r;
}

// ---------------------------------------------------------------------------
// File names.

namespace {
// Backslash and colon end a path part, so "C:name" splits after the colon; forward slashes are not
// delimiters here.
const char* const kPathDelims = "\\:";
}

std::string ExtractFilePath(const std::string& FileName) {
  // Keeps the trailing delimiter: "C:\dir\file.txt" gives "C:\dir\".
  return Copy(FileName, 1, LastDelimiter(kPathDelims, FileName));
}

std::string ExtractFileDir(const std::string& FileName) {
  int i = LastDelimiter(kPathDelims, FileName);
  // Drops a final backslash unless the character before it is also a delimiter. "C:\dir\file.txt"
  // gives "C:\dir", while "C:\file.txt" keeps "C:\".
  if (i > 1 && FileName[static_cast<std::size_t>(i - 1)] == '\\' && !IsDelimiter(kPathDelims, FileName, i - 1)) --i;
  return Copy(FileName, 1, i);
}

std::string ExtractFileName(const std::string& FileName) {
  // Returns everything after the last delimiter, or the whole name when there is none.
  return Copy(FileName, LastDelimiter(kPathDelims, FileName) + 1);
}

std::string ExtractFileExt(const std::string& FileName) {
  // Searching for '\' and ':' too means a dot inside a folder name is ignored: "a.b\c" has no
  // extension, and "name.txt" gives ".txt" with its dot.
  int i = LastDelimiter(".\\:", FileName);
  if (i > 0 && FileName[static_cast<std::size_t>(i - 1)] == '.') return Copy(FileName, i);
  return "";
}

std::string ExtractFileDrive(const std::string& FileName) {
  // Returns the drive letter form, as in "C:", or for UNC names "\\server\share" without the rest;
  // a UNC name with no share part comes back whole.
  if (FileName.size() >= 2 && FileName[1] == ':') return FileName.substr(0, 2);
  if (FileName.size() >= 2 && FileName[0] == '\\' && FileName[1] == '\\') {
    // "\\server\share": up to the separator after the share.
    std::size_t server = FileName.find('\\', 2);
    if (server == std::string::npos) return FileName;
    std::size_t share = FileName.find('\\', server + 1);
    return share == std::string::npos ? FileName : FileName.substr(0, share);
  }
  return "";
}

std::string ChangeFileExt(const std::string& FileName, const std::string& Extension) {
  int i = LastDelimiter(".\\:", FileName);
  // With no extension the whole name is kept, so both "a.txt" and "a" with ".bak" give "a.bak".
  if (i == 0 || FileName[static_cast<std::size_t>(i - 1)] != '.') i = static_cast<int>(FileName.size()) + 1;
  return Copy(FileName, 1, i - 1) + Extension;
}

bool IsPathDelimiter(const std::string& S, int Index) {
  return Index > 0 && Index <= static_cast<int>(S.size()) && S[static_cast<std::size_t>(Index - 1)] == '\\';
}

std::string IncludeTrailingBackslash(const std::string& S) { return IncludeTrailingPathDelimiter(S); }

std::string IncludeTrailingPathDelimiter(const std::string& S) {
  // An empty string gets a lone backslash, since position 0 is never a delimiter.
  return IsPathDelimiter(S, static_cast<int>(S.size())) ? S : S + '\\';
}

std::string ExcludeTrailingBackslash(const std::string& S) { return ExcludeTrailingPathDelimiter(S); }

std::string ExcludeTrailingPathDelimiter(const std::string& S) {
  // At most one trailing backslash is removed.
  return IsPathDelimiter(S, static_cast<int>(S.size())) ? S.substr(0, S.size() - 1) : S;
}

namespace {
// A rooted path yields an empty first part: "\a\b\" gives "", "a" and "b", and the trailing "\"
// adds no empty last part.
std::vector<std::string> splitFolders(const std::string& path) {
  // path is a folder with its trailing "\" and without its drive.
  std::vector<std::string> parts;
  std::size_t start = 0;
  while (start < path.size()) {
    std::size_t p = path.find('\\', start);
    if (p == std::string::npos) p = path.size();
    parts.push_back(path.substr(start, p - start));
    start = p + 1;
  }
  return parts;
}
}  // namespace

std::string ExtractRelativePath(const std::string& BaseName, const std::string& DestName) {
  std::string baseDrive = ExtractFileDrive(BaseName), destDrive = ExtractFileDrive(DestName);
  // Names on different drives, compared without case, come back unchanged.
  if (!AnsiSameText(baseDrive, destDrive)) return DestName;
  std::vector<std::string> base = splitFolders(ExtractFilePath(BaseName).substr(baseDrive.size()));
  std::vector<std::string> dest = splitFolders(ExtractFilePath(DestName).substr(destDrive.size()));
  std::size_t common = 0;
  while (common < base.size() && common < dest.size() && AnsiSameText(base[common], dest[common])) ++common;
  std::string r;
  for (std::size_t j = common; j < base.size(); ++j) r += "..\\";
  for (std::size_t j = common; j < dest.size(); ++j) r += dest[j] + "\\";
  return r + ExtractFileName(DestName);
}

// ---------------------------------------------------------------------------
// Files and folders.

std::string ExpandFileName(const std::string& FileName) {
  std::vector<char> buf(MAX_PATH + 1);
  LPSTR part = nullptr;
  // GetFullPathName returns the length without the terminator when the path fits, or the size
  // needed with it when not; one retry with that size covers long paths.
  DWORD n = GetFullPathName(FileName.c_str(), static_cast<DWORD>(buf.size()), buf.data(), &part);
  if (n >= buf.size()) {
    buf.resize(n + 1);
    n = GetFullPathName(FileName.c_str(), static_cast<DWORD>(buf.size()), buf.data(), &part);
  }
  // Zero is a failure, and a second result that is still too large also gives an empty string.
  if (n == 0 || n >= buf.size()) return "";
  return std::string(buf.data(), n);
}

bool FileExists(const std::string& FileName) {
  DWORD a = GetFileAttributes(FileName.c_str());
  // Any failed attribute query, a missing file included, reads as not existing.
  return a != INVALID_FILE_ATTRIBUTES && (a & FILE_ATTRIBUTE_DIRECTORY) == 0;
}

bool DirectoryExists(const std::string& Directory) {
  DWORD a = GetFileAttributes(Directory.c_str());
  return a != INVALID_FILE_ATTRIBUTES && (a & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

// Calls DeleteFileA by name, since a plain DeleteFile here would name this function itself.
bool DeleteFile(const std::string& FileName) { return DeleteFileA(FileName.c_str()) != FALSE; }
bool RenameFile(const std::string& OldName, const std::string& NewName) {
  // MoveFile fails when NewName already exists; no replacing is attempted.
  return MoveFile(OldName.c_str(), NewName.c_str()) != FALSE;
}
bool CreateDir(const std::string& Dir) { return CreateDirectory(Dir.c_str(), nullptr) != FALSE; }
bool RemoveDir(const std::string& Dir) { return RemoveDirectory(Dir.c_str()) != FALSE; }

bool ForceDirectories(const std::string& Dir) {
  // An empty name raises instead of returning false.
  if (Dir.empty()) throw EInOutError("Unable to create directory");
  // Both separators count here, as the platform's file functions take both
  // and host paths ("/a/b") are valid names on this desktop.
  std::string d = Dir;
  while (d.size() > 1 && (d.back() == '\\' || d.back() == '/')) d.pop_back();
  // After trailing separators are removed, anything up to two characters, such as "C:" from "C:\"
  // or "/", counts as a root that exists.
  if (d.size() < 3 || DirectoryExists(d)) return true;
  // Recursion climbs to the nearest parent that exists, then creates folders on the way back:
  // "C:\a\b" first forces "C:\a\".
  std::size_t cut = d.find_last_of("\\/:");
  if (cut == std::string::npos) return CreateDir(d);
  std::string parent = d.substr(0, cut + 1);
  if (parent == d) return true;
  // A parent of "/" or shorter than three characters is a root and is not forced.
  bool parentOk = parent == "/" || parent.size() < 3 || ForceDirectories(parent);
  // A folder that exists after CreateDir fails still counts as success.
  return parentOk && (CreateDir(d) || DirectoryExists(d));
}

std::string GetCurrentDir() {
  // The first call, with no buffer, returns the size needed including the terminator.
  DWORD n = GetCurrentDirectory(0, nullptr);
  std::vector<char> buf(n + 1);
  n = GetCurrentDirectory(static_cast<DWORD>(buf.size()), buf.data());
  return n < buf.size() ? std::string(buf.data(), n) : std::string();
}

bool SetCurrentDir(const std::string& Dir) { return SetCurrentDirectory(Dir.c_str()) != FALSE; }

// Returns the last write time in the packed DOS date-time form, or -1 for a missing name, a
// folder, or a year the form cannot hold (tm_year below 80).
int FileAge(const std::string& FileName) {
  WIN32_FIND_DATA fd{};
  HANDLE h = FindFirstFile(FileName.c_str(), &fd);
  // FindFirstFile reads the entry without opening the file, and the search handle is closed right
  // away.
  if (h == INVALID_HANDLE_VALUE) return -1;
  FindClose(h);
  if (fd.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) return -1;
  // FILETIME counts 100 ns since 1601 in UTC; the DOS form is local time.
  std::uint64_t ticks = (static_cast<std::uint64_t>(fd.ftLastWriteTime.dwHighDateTime) << 32) |
                        fd.ftLastWriteTime.dwLowDateTime;
  // Dividing by 10^7 gives seconds on the FILETIME count; subtracting 11644473600 moves that count
  // to the Unix epoch that std::time_t and localtime_r use.
  std::time_t t = static_cast<std::time_t>(ticks / 10000000ULL) - 11644473600LL;
  std::tm tm{};
  if (!localtime_r(&t, &tm) || tm.tm_year < 80) return -1;
  // The date goes in the high word: years past tm_year 80 from bit 9, the month from bit 5, and
  // the day in the low five bits. The time goes in the low word: the hour from bit 11, the minute
  // from bit 5, and halved seconds in the low five bits, so odd seconds round down.
  unsigned date = static_cast<unsigned>(((tm.tm_year - 80) << 9) | ((tm.tm_mon + 1) << 5) | tm.tm_mday);
  unsigned time = static_cast<unsigned>((tm.tm_hour << 11) | (tm.tm_min << 5) | (tm.tm_sec / 2));
  return static_cast<int>((date << 16) | time);
}

HANDLE FileOpen(const std::string& FileName, int Mode) {
  // The low two bits of Mode select the access and bits 4 to 7 the sharing; Mode 0x22 opens for
  // reading and writing while letting others read.
  static const DWORD access[4] = {GENERIC_READ, GENERIC_WRITE, GENERIC_READ | GENERIC_WRITE, 0};
  static const DWORD share[5] = {0, 0, FILE_SHARE_READ, FILE_SHARE_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE};
  int a = Mode & 3;
  int sh = (Mode & 0xF0) >> 4;
  if (a > 2 || sh > 4) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return INVALID_HANDLE_VALUE;
  }
  // OPEN_EXISTING makes a missing file fail instead of being created.
  return CreateFile(FileName.c_str(), access[a], share[sh], nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
}

HANDLE FileCreate(const std::string& FileName) {
  // CREATE_ALWAYS empties an existing file, and no sharing is granted while it is open.
  return CreateFile(FileName.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL,
                    nullptr);
}

int FileRead(HANDLE Handle, void* Buffer, int Count) {
  DWORD got = 0;
  // Returns the bytes read, which is 0 at end of file, or -1 for a failed read or a negative
  // Count.
  if (Count < 0 || !ReadFile(Handle, Buffer, static_cast<DWORD>(Count), &got, nullptr)) return -1;
  return static_cast<int>(got);
}

int FileWrite(HANDLE Handle, const void* Buffer, int Count) {
  DWORD put = 0;
  if (Count < 0 || !WriteFile(Handle, Buffer, static_cast<DWORD>(Count), &put, nullptr)) return -1;
  return static_cast<int>(put);
}

std::int64_t FileSeek(HANDLE Handle, std::int64_t Offset, int Origin) {
  LONG high = static_cast<LONG>(Offset >> 32);
  SetLastError(0);
  // The 64-bit offset is passed as low and high halves, and high receives the upper half of the
  // new position.
  DWORD low = SetFilePointer(Handle, static_cast<LONG>(Offset & 0xFFFFFFFF), &high, static_cast<DWORD>(Origin));
  // INVALID_SET_FILE_POINTER is also a valid low half of a large position, so it means failure
  // only with a nonzero last error, which was cleared beforehand.
  if (low == INVALID_SET_FILE_POINTER && GetLastError() != 0) return -1;
  return (static_cast<std::int64_t>(high) << 32) | low;
}

void FileClose(HANDLE Handle) { CloseHandle(Handle); }

int ParamCount() {
  std::vector<std::string> params = qv::classlib::splitParams(StrPas(GetCommandLine()));
  // The first part is the program and is not counted; an empty command line counts 0.
  return params.empty() ? 0 : static_cast<int>(params.size()) - 1;
}

std::string ParamStr(int Index) {
  // Index 0 comes from the module file name, not from the command line.
  if (Index == 0) {
    std::vector<char> buf(32768);
    DWORD n = GetModuleFileName(nullptr, buf.data(), static_cast<DWORD>(buf.size()));
    // The length is capped below the buffer size in case the name filled it.
    return std::string(buf.data(), std::min<DWORD>(n, static_cast<DWORD>(buf.size()) - 1));
  }
  std::vector<std::string> params = qv::classlib::splitParams(StrPas(GetCommandLine()));
  // An index out of range gives an empty string.
  if (Index < 0 || Index >= static_cast<int>(params.size())) return "";
  return params[static_cast<std::size_t>(Index)];
}

// ---------------------------------------------------------------------------
// Command line.

namespace qv::classlib {

// Blanks separate arguments, and double quotes group blanks into one argument and are removed;
// there is no escape for a quote. For example, prog "a b" c gives prog, a b and c.
std::vector<std::string> splitParams(const std::string& CommandLine) {
  std::vector<std::string> out;
  std::size_t i = 0, n = CommandLine.size();
  auto at = [&](std::size_t k) { return k < n ? CommandLine[k] : '\0'; };
  while (true) {
    // Blanks and empty quote pairs before an argument are skipped.
    while (true) {
      while (at(i) != '\0' && static_cast<unsigned char>(at(i)) <= ' ') ++i;
      // A leading "" pair is skipped, so an empty quoted argument never appears.
      if (at(i) == '"' && at(i + 1) == '"')
        i += 2;
      else
        break;
    }
    if (at(i) == '\0') break;
    std::string arg;
    while (i < n && CommandLine[i] != '\0' && static_cast<unsigned char>(CommandLine[i]) > ' ') {
      // Quotes may sit inside an argument: a"b c"d reads as ab cd.
      if (CommandLine[i] == '"') {
        ++i;
        while (i < n && CommandLine[i] != '\0' && CommandLine[i] != '"') arg += CommandLine[i++];
        if (i < n && CommandLine[i] == '"') ++i;
      } else {
        arg += CommandLine[i++];
      }
    }
    // An argument that comes out empty (a lone quote) ends the list.
    if (arg.empty()) break;
    out.push_back(arg);
  }
  return out;
}

}  // namespace qv::classlib

// ---------------------------------------------------------------------------
// Null-terminated buffers.

std::string StrPas(const char* Str) { return Str ? std::string(Str) : std::string(); }

char* StrPCopy(char* Dest, const std::string& Source) {
  // Copies the terminator too, so Dest must hold Source.size() + 1 bytes.
  std::memcpy(Dest, Source.c_str(), Source.size() + 1);
  return Dest;
}

// Copies at most MaxLen characters and always writes a terminator, so Dest must hold MaxLen + 1
// bytes; a null Source gives an empty string.
char* StrLCopy(char* Dest, const char* Source, std::size_t MaxLen) {
  std::size_t i = 0;
  if (Source)
    for (; i < MaxLen && Source[i]; ++i) Dest[i] = Source[i];
  Dest[i] = '\0';
  return Dest;
}

// Works like StrLCopy for a std::string, except that embedded zeros in Source are copied as they
// are.
char* StrPLCopy(char* Dest, const std::string& Source, std::size_t MaxLen) {
  std::size_t n = std::min(MaxLen, Source.size());
  std::memcpy(Dest, Source.data(), n);
  Dest[n] = '\0';
  return Dest;
}

std::size_t StrLen(const char* Str) { return Str ? std::strlen(Str) : 0; }

// ---------------------------------------------------------------------------
// Resource strings

TDateTime Now() {
  SYSTEMTIME t{};
  GetLocalTime(&t);
  using namespace std::chrono;
  // The local date becomes a day count since the Unix epoch through std::chrono, and UnixDateDelta
  // shifts it into the class library's day count; the time of day is then added as a fraction.
  const sys_days day = year_month_day(year(t.wYear), month(t.wMonth), std::chrono::day(t.wDay));
  const double days = static_cast<double>(day.time_since_epoch().count()) + UnixDateDelta;
  const double ms = ((t.wHour * 60.0 + t.wMinute) * 60.0 + t.wSecond) * 1000.0 + t.wMilliseconds;
  return days + ms / 86400000.0;
}

std::int64_t DateTimeToUnix(TDateTime AValue) {
  // Reverses that shift and rounds to the nearest second; no time zone change is applied.
  return static_cast<std::int64_t>(std::llround((AValue - UnixDateDelta) * 86400.0));
}

std::string LoadResString(PResStringRec ResStringRec) {
  // A null record gives an empty string.
  if (!ResStringRec) return {};
  // A null module is the program itself.
  char buffer[4096];
  int length =
      LoadString(FindResourceHInstance(nullptr), ResStringRec->Identifier, buffer, static_cast<int>(sizeof buffer));
  // LoadString gives the count copied, which is 0 when the program has no string with that
  // identifier. In that case the record's own Text is used, or an empty string when that is null.
  if (length > 0) return std::string(buffer, static_cast<std::size_t>(length));
  return ResStringRec->Text ? ResStringRec->Text : "";
}

void Beep() { MessageBeep(0); }
