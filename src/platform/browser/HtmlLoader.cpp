/*
 * Turns an address into a LoadedPage. loadPage normalizes the address and sends it by scheme to an
 * about page, a local file read or an http(s) fetch through a libcurl that is bound at run time,
 * and every failure along the way becomes failedPage's generated error page. Unless the caller
 * asks for raw bytes, the page goes through decodePage, which picks a charset from a byte-order
 * mark, the header's charset, a meta tag or else Windows-1252, and whose every path ends in UTF-8
 * with NUL and broken bytes replaced. encodeForCharset does the reverse for form data. The curl
 * binding is one process-wide static built on the first http load, while each fetch has its own
 * easy handle and Transfer buffer.
 */
#include "platform/browser/HtmlLoader.h"

#include <curl/curl.h>
#include <dlfcn.h>
#include <iconv.h>

#include <cctype>
#include <fstream>
#include <sstream>
#include <sys/stat.h>

#include "platform/browser/Url.h"
#include "platform/os/kernel/CodePage.h"
#include "platform/os/kernel/Paths.h"

namespace qv::browser {

// Used as both the error page's title and its heading.
const char* const kErrorPageTitle = "The page cannot be displayed";

namespace {

// Only this many leading bytes are searched for a meta charset, so a declaration placed further
// into the page is not seen.
constexpr size_t kMetaScanBytes = 8192;

// Works byte by byte, so the result has the same length as the input and offsets found in the
// lowered copy also hold in the original, which charsetOfContentType relies on.
std::string lower(std::string s) {
  for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

// Strips quotes as well as white space from both ends, so a header value such as ` "utf-8"\r\n`
// comes out as `utf-8`.
std::string trim(std::string s) {
  while (!s.empty() && (std::isspace(static_cast<unsigned char>(s.back())) || s.back() == '"' || s.back() == '\''))
    s.pop_back();
  size_t i = 0;
  while (i < s.size() && (std::isspace(static_cast<unsigned char>(s[i])) || s[i] == '"' || s[i] == '\'')) ++i;
  return s.substr(i);
}

using qv::os::appendUtf8;

// U+FFFD, written in place of every byte or unit that cannot be decoded.
constexpr char32_t kReplacement = 0xFFFD;

// Valid UTF-8 passes; every byte of a broken sequence, and NUL, becomes U+FFFD.
std::string cleanUtf8(const std::string& in) {
  std::string out;
  out.reserve(in.size());
  const auto* s = reinterpret_cast<const unsigned char*>(in.data());
  size_t n = in.size(), i = 0;
  while (i < n) {
    unsigned char c = s[i];
    if (c == 0) {
      appendUtf8(out, kReplacement);
      ++i;
      continue;
    }
    if (c < 0x80) {
      out += static_cast<char>(c);
      ++i;
      continue;
    }
    // 0xC2–0xDF start two bytes, 0xE0–0xEF three and 0xF0–0xF4 four. 0x80–0xC1, which are
    // continuation bytes or overlong two-byte leads, get 0, which marks them invalid.
    int len = c >= 0xF0 && c <= 0xF4 ? 4 : c >= 0xE0 ? 3 : c >= 0xC2 && c <= 0xDF ? 2 : 0;
    // 0xF5 and above fall into the `>= 0xE0` branch above, so they are set back to invalid here.
    if (c > 0xF4) len = 0;
    bool ok = len > 0 && i + len <= n;
    char32_t cp = 0;
    if (ok) {
      // Keeps the lead byte's payload bits. For example, C3 A9 gives 0x03, then (0x03 << 6) | 0x29
      // = 0xE9, which is é.
      cp = c & (0x7F >> len);
      for (int k = 1; k < len && ok; ++k) {
        if ((s[i + k] & 0xC0) != 0x80) ok = false;
        cp = (cp << 6) | (s[i + k] & 0x3F);
      }
      // Rejects overlong three- and four-byte forms, UTF-16 surrogates and values above U+10FFFF,
      // even though their bytes are well formed.
      if (ok && ((len == 3 && (cp < 0x800 || (cp >= 0xD800 && cp <= 0xDFFF))) || (len == 4 && (cp < 0x10000 || cp > 0x10FFFF))))
        ok = false;
    }
    // Only one byte is consumed, so each remaining byte of a broken sequence is judged again by
    // itself. For example, E2 82 at the end of input gives two U+FFFD.
    if (!ok) {
      appendUtf8(out, kReplacement);
      ++i;
      continue;
    }
    out.append(in, i, static_cast<size_t>(len));
    i += static_cast<size_t>(len);
  }
  return out;
}

// Joins a valid high/low surrogate pair. For example, D83D DE00 gives 0x10000 + (0x3D << 10) +
// 0x200 = U+1F600. A lone surrogate or a zero unit becomes U+FFFD.
std::string decodeUtf16(const std::string& in, bool bigEndian) {
  std::string out;
  size_t n = in.size() / 2;
  auto unit = [&](size_t k) {
    auto a = static_cast<unsigned char>(in[2 * k]), b = static_cast<unsigned char>(in[2 * k + 1]);
    return static_cast<char32_t>(bigEndian ? (a << 8 | b) : (b << 8 | a));
  };
  for (size_t k = 0; k < n; ++k) {
    char32_t u = unit(k);
    if (u >= 0xD800 && u <= 0xDBFF && k + 1 < n && unit(k + 1) >= 0xDC00 && unit(k + 1) <= 0xDFFF) {
      u = 0x10000 + ((u - 0xD800) << 10) + (unit(k + 1) - 0xDC00);
      ++k;
    } else if ((u >= 0xD800 && u <= 0xDFFF) || u == 0) {
      u = kReplacement;
    }
    appendUtf8(out, u);
  }
  // An odd trailing byte cannot form a unit and adds one U+FFFD.
  if (in.size() % 2) appendUtf8(out, kReplacement);
  return out;
}

// An empty name counts as the family, so a page that declares no charset falls to Windows-1252.
bool isWindows1252Family(const std::string& cs) {
  return cs.empty() || cs == "windows-1252" || cs == "iso-8859-1" || cs == "latin1" || cs == "iso8859-1" ||
         cs == "us-ascii" || cs == "ascii" || cs == "cp1252" || cs == "x-ansi" || cs == "l1" ||
         cs == "iso_8859-1" || cs == "cp819";
}

// Trims, lowercases and folds aliases into the few names decodePage tests for. Any other name is
// passed on as it is, for iconv to try.
std::string canonicalCharset(std::string cs) {
  cs = lower(trim(cs));
  if (cs == "utf8" || cs == "unicode-1-1-utf-8") return "utf-8";
  if (cs == "unicode" || cs == "utf-16le" || cs == "utf-16" || cs == "ucs-2") return "utf-16le";
  if (cs == "unicodefffe" || cs == "utf-16be") return "utf-16be";
  if (isWindows1252Family(cs)) return "windows-1252";
  return cs;
}

// Converts through iconv; false when the charset is unknown.
bool decodeIconv(const std::string& in, const std::string& charset, std::string& out) {
  // iconv_open signals an unknown charset with (iconv_t)-1. The caller then falls back to
  // Windows-1252.
  iconv_t cd = iconv_open("UTF-8", charset.c_str());
  if (cd == reinterpret_cast<iconv_t>(-1)) return false;
  out.clear();
  // The output is produced in 4 KB chunks. When iconv stops with E2BIG, the loop simply goes round
  // again with the space emptied.
  std::string buffer(4096, '\0');
  char* src = const_cast<char*>(in.data());
  size_t left = in.size();
  while (left > 0) {
    char* dst = buffer.data();
    size_t room = buffer.size();
    size_t r = iconv(cd, &src, &left, &dst, &room);
    out.append(buffer.data(), buffer.size() - room);
    // Any other error skips exactly one input byte and writes one U+FFFD, so malformed input
    // always makes progress and the loop ends.
    if (r == static_cast<size_t>(-1) && errno != E2BIG) {
      // A byte the charset does not have, or a cut-off sequence.
      appendUtf8(out, kReplacement);
      ++src;
      --left;
      // Resets iconv's shift state so the next byte is read from the initial state.
      iconv(cd, nullptr, nullptr, nullptr, nullptr);
    }
  }
  iconv_close(cd);
  // A second pass turns any NUL that iconv decoded into U+FFFD, as every other decoder here does.
  out = cleanUtf8(out);
  return true;
}

// The charset named by a <meta> in the first bytes of the page.
std::string metaCharset(const std::string& bytes) {
  // Searched in a lowercased copy, so `<META CHARSET=...>` matches and the name comes back
  // lowercase.
  std::string head = lower(bytes.substr(0, kMetaScanBytes));
  size_t pos = 0;
  while ((pos = head.find("<meta", pos)) != std::string::npos) {
    size_t end = head.find('>', pos);
    if (end == std::string::npos) end = head.size();
    std::string tag = head.substr(pos, end - pos);
    // Matches both `<meta charset="x">` and the `charset=x` inside an http-equiv content value.
    // Only the first "charset" in each tag is examined.
    size_t cs = tag.find("charset");
    if (cs != std::string::npos) {
      // 7 is the length of "charset".
      size_t i = cs + 7;
      while (i < tag.size() && std::isspace(static_cast<unsigned char>(tag[i]))) ++i;
      if (i < tag.size() && tag[i] == '=') {
        ++i;
        while (i < tag.size() && (std::isspace(static_cast<unsigned char>(tag[i])) || tag[i] == '"' || tag[i] == '\''))
          ++i;
        size_t j = i;
        // The value ends at white space, a quote, `;`, `/` or `>`. For example,
        // `content="text/html; charset=shift_jis"` yields `shift_jis`.
        while (j < tag.size() && !std::isspace(static_cast<unsigned char>(tag[j])) && tag[j] != '"' && tag[j] != '\'' &&
               tag[j] != ';' && tag[j] != '/' && tag[j] != '>')
          ++j;
        if (j > i) return tag.substr(i, j - i);
      }
    }
    // A tag with no usable charset moves the search past its `>` to the next meta tag.
    pos = end;
  }
  return "";
}

// Escapes the characters that matter in element text and double-quoted attributes. The single
// quote passes through.
std::string htmlEscape(const std::string& s) {
  std::string out;
  for (char c : s) {
    switch (c) {
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '&': out += "&amp;"; break;
      case '"': out += "&quot;"; break;
      default: out += c;
    }
  }
  return out;
}


// A file is read only when its host path names a regular file. A missing or unmappable path, a
// directory or an unopenable file all give NotFound.
LoadedPage loadFile(const std::string& url, bool raw) {
  auto path = fileUrlToPath(url);
  if (!path) return failedPage(url, LoadStatus::BadAddress, INET_E_INVALID_URL);
  auto host = qv::os::toHostPath(*path);
  struct stat st{};
  if (!host || ::stat(host->c_str(), &st) != 0 || !S_ISREG(st.st_mode))
    return failedPage(url, LoadStatus::NotFound, INET_E_RESOURCE_NOT_FOUND);
  // The size is checked from stat before anything is read. Raw loads get the larger
  // kMaxDownloadBytes limit.
  if (static_cast<std::size_t>(st.st_size) > (raw ? kMaxDownloadBytes : kMaxPageBytes))
    return failedPage(url, LoadStatus::TooLarge, INET_E_DOWNLOAD_FAILURE);
  std::ifstream in(*host, std::ios::binary);
  if (!in) return failedPage(url, LoadStatus::NotFound, INET_E_RESOURCE_NOT_FOUND);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  LoadedPage page;
  page.url = url;
  // No header charset is passed, so a file's charset comes only from a byte-order mark or a meta
  // tag, else Windows-1252. contentType stays empty.
  page.html = raw ? bytes.str() : decodePage(bytes.str(), "", &page.charset);
  return page;
}

// Shared by the body and header callbacks of one transfer, and it lives on loadHttp's stack for
// the length of easy_perform.
struct Transfer {
  std::string body;
  std::string contentType;
  std::size_t limit = kMaxPageBytes;
  bool tooLarge = false;
};

// Returning less than `n` makes libcurl abort the transfer. For example, with the 16 MiB limit of
// 16777216 bytes, a body of 16777000 bytes plus a chunk of 300 stops here and sets tooLarge.
size_t onBody(char* data, size_t size, size_t count, void* user) {
  auto* t = static_cast<Transfer*>(user);
  size_t n = size * count;
  if (t->body.size() + n > t->limit) {
    t->tooLarge = true;
    return 0;
  }
  t->body.append(data, n);
  return n;
}

// libcurl passes one header line per call, with its line ending. trim removes the CR LF.
size_t onHeader(char* data, size_t size, size_t count, void* user) {
  auto* t = static_cast<Transfer*>(user);
  size_t n = size * count;
  std::string line(data, n);
  // Each status line starts a new response, so only the final response's Content-Type survives,
  // and a redirect without one leaves nothing behind.
  if (line.rfind("HTTP/", 0) == 0) t->contentType.clear();  // a new response after a redirect
  // 13 is the length of "content-type:". The name is compared case-insensitively and the value
  // keeps its case.
  if (lower(line.substr(0, 13)) == "content-type:") t->contentType = trim(line.substr(13));
  return n;
}

// libcurl and the many libraries it pulls in are loaded when the first
// http address is, not when a program starts: most runs never go online.
struct CurlLibrary {
  bool bound = false;
  CURLcode (*global_init)(long) = nullptr;
  CURL* (*easy_init)() = nullptr;
  CURLcode (*easy_setopt)(CURL*, CURLoption, ...) = nullptr;
  CURLcode (*easy_perform)(CURL*) = nullptr;
  CURLcode (*easy_getinfo)(CURL*, CURLINFO, ...) = nullptr;
  void (*easy_cleanup)(CURL*) = nullptr;
  curl_slist* (*slist_append)(curl_slist*, const char*) = nullptr;
  void (*slist_free_all)(curl_slist*) = nullptr;
};

template <class F>
bool bindSymbol(void* library, const char* name, F& to) {
  to = reinterpret_cast<F>(::dlsym(library, name));
  return to != nullptr;
}

// Bound once per process; without the library (or any of its entry
// points) no address can be fetched. The library stays loaded: its global
// state lives until the process ends.
const CurlLibrary& curlLibrary() {
  // A function-local static, so the library is opened and bound once and later calls reuse the
  // result, or the failure.
  static const CurlLibrary library = [] {
    CurlLibrary c;
    // RTLD_NOW resolves everything at open time, and RTLD_LOCAL keeps libcurl's symbols out of the
    // global namespace.
    void* so = ::dlopen("libcurl.so.4", RTLD_NOW | RTLD_LOCAL);
    if (so == nullptr) return c;
    // All or nothing: `&&` stops at the first missing symbol and leaves bound false.
    c.bound = bindSymbol(so, "curl_global_init", c.global_init) && bindSymbol(so, "curl_easy_init", c.easy_init) &&
              bindSymbol(so, "curl_easy_setopt", c.easy_setopt) &&
              bindSymbol(so, "curl_easy_perform", c.easy_perform) &&
              bindSymbol(so, "curl_easy_getinfo", c.easy_getinfo) &&
              bindSymbol(so, "curl_easy_cleanup", c.easy_cleanup) &&
              bindSymbol(so, "curl_slist_append", c.slist_append) &&
              bindSymbol(so, "curl_slist_free_all", c.slist_free_all);
    // curl_global_init runs once, inside the static's initialization. If it fails, the binding
    // counts as absent.
    if (c.bound) c.bound = c.global_init(CURL_GLOBAL_DEFAULT) == CURLE_OK;
    // The handle is closed only on failure. A bound library stays open.
    if (!c.bound) ::dlclose(so);
    return c;
  }();
  return library;
}

// Any failure to load or start libcurl is reported as CannotConnect. Transport errors are reported
// against the requested address, and HTTP errors against the address after redirects.
LoadedPage loadHttp(const LoadRequest& request, const std::string& url) {
  const CurlLibrary& lib = curlLibrary();
  if (!lib.bound) return failedPage(url, LoadStatus::CannotConnect, INET_E_DOWNLOAD_FAILURE);
  CURL* curl = lib.easy_init();
  if (!curl) return failedPage(url, LoadStatus::CannotConnect, INET_E_DOWNLOAD_FAILURE);
  Transfer transfer;
  if (request.raw) transfer.limit = kMaxDownloadBytes;
  curl_slist* headers = nullptr;
  std::istringstream lines(request.headers);
  // One header per line. A CR left by CR LF separators is dropped and blank lines are skipped.
  for (std::string line; std::getline(lines, line);) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (!line.empty()) headers = lib.slist_append(headers, line.c_str());
  }
  // The fragment is not sent to the server. It is put back on the page's address below.
  std::string target = stripFragment(url);
  lib.easy_setopt(curl, CURLOPT_URL, target.c_str());
  // Both the request and every redirect are limited to http and https, with at most 10 redirects
  // followed.
  lib.easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "http,https");
  lib.easy_setopt(curl, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
  lib.easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 1L);
  lib.easy_setopt(curl, CURLOPT_MAXREDIRS, 10L);
  // Keeps libcurl from using signals for timeouts.
  lib.easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
  // The same limit applies to the connect phase and to the whole transfer.
  lib.easy_setopt(curl, CURLOPT_TIMEOUT_MS, request.timeoutMs);
  lib.easy_setopt(curl, CURLOPT_CONNECTTIMEOUT_MS, request.timeoutMs);
  lib.easy_setopt(curl, CURLOPT_NOPROXY, "localhost,127.0.0.1,::1");
  lib.easy_setopt(curl, CURLOPT_USERAGENT, "Mozilla/4.0 (compatible; MSIE 6.0; Windows NT 5.1)");
  lib.easy_setopt(curl, CURLOPT_WRITEFUNCTION, onBody);
  lib.easy_setopt(curl, CURLOPT_WRITEDATA, &transfer);
  lib.easy_setopt(curl, CURLOPT_HEADERFUNCTION, onHeader);
  lib.easy_setopt(curl, CURLOPT_HEADERDATA, &transfer);
  if (headers) lib.easy_setopt(curl, CURLOPT_HTTPHEADER, headers);
  // Setting the size explicitly lets a body that contains NUL bytes go out whole. `request`
  // outlives easy_perform, so the data stays valid.
  if (!request.postData.empty()) {
    lib.easy_setopt(curl, CURLOPT_POSTFIELDSIZE, static_cast<long>(request.postData.size()));
    lib.easy_setopt(curl, CURLOPT_POSTFIELDS, request.postData.data());
  }
  CURLcode rc = lib.easy_perform(curl);
  long httpStatus = 0;
  // Both values are read before easy_cleanup, because the effective URL string belongs to the
  // handle.
  lib.easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &httpStatus);
  char* effective = nullptr;
  lib.easy_getinfo(curl, CURLINFO_EFFECTIVE_URL, &effective);
  std::string finalUrl = effective ? normalizeUrl(effective) : url;
  // The fragment never travels; the page's address keeps it.
  size_t hash = url.find('#');
  if (hash != std::string::npos && finalUrl.find('#') == std::string::npos) finalUrl += url.substr(hash);
  lib.slist_free_all(headers);
  lib.easy_cleanup(curl);

  // The server sent more than a page may be: the transfer stopped there.
  if (transfer.tooLarge) return failedPage(url, LoadStatus::TooLarge, INET_E_DOWNLOAD_FAILURE);
  // Checked after tooLarge, since the aborted write also makes easy_perform fail.
  if (rc != CURLE_OK) {
    switch (rc) {
      case CURLE_URL_MALFORMAT: return failedPage(url, LoadStatus::BadAddress, INET_E_INVALID_URL);
      case CURLE_UNSUPPORTED_PROTOCOL: return failedPage(url, LoadStatus::BadAddress, INET_E_UNKNOWN_PROTOCOL);
      case CURLE_COULDNT_RESOLVE_HOST: return failedPage(url, LoadStatus::NotFound, INET_E_RESOURCE_NOT_FOUND);
      case CURLE_COULDNT_CONNECT: return failedPage(url, LoadStatus::CannotConnect, INET_E_CANNOT_CONNECT);
      case CURLE_OPERATION_TIMEDOUT: return failedPage(url, LoadStatus::Timeout, INET_E_CONNECTION_TIMEOUT);
      default: return failedPage(url, LoadStatus::CannotConnect, INET_E_DOWNLOAD_FAILURE);
    }
  }
  // Any status of 400 or above gives the error page, with the HTTP status itself as the error
  // code.
  if (httpStatus >= 400) return failedPage(finalUrl, LoadStatus::HttpError, httpStatus);
  LoadedPage page;
  page.url = finalUrl;
  page.contentType = transfer.contentType;
  // The charset from the Content-Type header takes precedence over any meta tag in decodePage.
  page.html = request.raw ? std::move(transfer.body)
                          : decodePage(transfer.body, charsetOfContentType(transfer.contentType), &page.charset);
  return page;
}

}  // namespace

// The error page is generated here in UTF-8, so its charset is fixed. contentType stays empty.
LoadedPage failedPage(const std::string& url, LoadStatus status, LONG code) {
  LoadedPage page;
  page.url = url;
  page.status = status;
  page.errorCode = code;
  page.errorPage = true;
  page.charset = "utf-8";
  page.html = errorPageHtml(url, status, code);
  return page;
}

// The search runs on a lowercased copy and the value is cut from the original at the same offset.
// For example, `text/html; Charset="ISO-8859-1"; x` gives `ISO-8859-1`.
std::string charsetOfContentType(const std::string& contentType) {
  std::string lc = lower(contentType);
  size_t at = lc.find("charset=");
  if (at == std::string::npos) return "";
  std::string v = contentType.substr(at + 8);
  size_t end = v.find(';');
  if (end != std::string::npos) v.resize(end);
  return trim(v);
}

// The order of checks fixes the precedence: byte-order mark, then header charset, then meta tag,
// then Windows-1252. A mark is stripped before decoding.
std::string decodePage(const std::string& bytes, const std::string& headerCharset, std::string* charsetUsed) {
  auto used = [&](const char* name) {
    if (charsetUsed) *charsetUsed = name;
  };
  auto b = [&](size_t i) { return static_cast<unsigned char>(bytes[i]); };
  if (bytes.size() >= 3 && b(0) == 0xEF && b(1) == 0xBB && b(2) == 0xBF) {
    used("utf-8");
    return cleanUtf8(bytes.substr(3));
  }
  if (bytes.size() >= 2 && b(0) == 0xFF && b(1) == 0xFE) {
    used("utf-16le");
    return decodeUtf16(bytes.substr(2), false);
  }
  if (bytes.size() >= 2 && b(0) == 0xFE && b(1) == 0xFF) {
    used("utf-16be");
    return decodeUtf16(bytes.substr(2), true);
  }
  // A header that names any charset, even one iconv does not know, means meta tags are not
  // consulted.
  std::string cs = canonicalCharset(headerCharset);
  // UTF-16 named in the header is honored. Only a meta-declared UTF-16 is overridden.
  if (headerCharset.empty()) {
    cs = canonicalCharset(metaCharset(bytes));
    // A page that calls itself UTF-16 without a byte-order mark was read as
    // ASCII to find that out, so it is not UTF-16.
    if (cs == "utf-16le" || cs == "utf-16be") cs = "utf-8";
  }
  if (cs == "utf-8") {
    used("utf-8");
    return cleanUtf8(bytes);
  }
  if (cs == "utf-16le" || cs == "utf-16be") {
    if (charsetUsed) *charsetUsed = cs;
    return decodeUtf16(bytes, cs == "utf-16be");
  }
  // Any other name goes to iconv. *charsetUsed gets the canonical lowercase name only when iconv
  // accepts it.
  if (cs != "windows-1252") {
    std::string out;
    if (decodeIconv(bytes, cs, out)) {
      if (charsetUsed) *charsetUsed = cs;
      return out;
    }
  }
  // Reached for the Windows-1252 family and for names iconv rejects.
  used("windows-1252");
  return cleanUtf8(qv::os::ansiToUtf8(bytes));
}

// Returns the text unchanged for UTF-8 and UTF-16 pages. Other charsets are encoded one code point
// at a time, so a single unencodable character does not spoil the rest.
std::string encodeForCharset(const std::string& utf8, const std::string& charset) {
  std::string cs = canonicalCharset(charset);
  if (cs == "utf-8" || cs == "utf-16le" || cs == "utf-16be") return utf8;  // forms of UTF-16 pages post UTF-8
  std::u16string wide = qv::os::utf8ToUtf16(utf8);
  std::string out;
  // Windows-1252 uses the platform's own table rather than iconv. A charset that iconv_open
  // rejects also leaves (iconv_t)-1, so it is encoded as Windows-1252.
  iconv_t cd = cs == "windows-1252" ? reinterpret_cast<iconv_t>(-1) : iconv_open(cs.c_str(), "UTF-8");
  for (size_t i = 0; i < wide.size(); ++i) {
    char32_t cp = wide[i];
    // The text is widened to UTF-16 and surrogate pairs are rejoined, so each iteration handles
    // one whole code point.
    if (cp >= 0xD800 && cp <= 0xDBFF && i + 1 < wide.size()) {
      cp = 0x10000 + ((cp - 0xD800) << 10) + (wide[i + 1] - 0xDC00);
      ++i;
    }
    if (cd == reinterpret_cast<iconv_t>(-1)) {
      int a = qv::os::codepointToAnsi(cp);
      if (a >= 0) {
        out += static_cast<char>(a);
        continue;
      }
    } else {
      std::string one;
      appendUtf8(one, cp);
      char buf[16];
      char* src = one.data();
      size_t left = one.size();
      char* dst = buf;
      size_t room = sizeof buf;
      // Each code point is converted separately through a 16-byte buffer. A failure resets the
      // converter's state before the fallback.
      if (iconv(cd, &src, &left, &dst, &room) != static_cast<size_t>(-1)) {
        out.append(buf, sizeof buf - room);
        continue;
      }
      iconv(cd, nullptr, nullptr, nullptr, nullptr);
    }
    // A character the charset lacks is sent as a decimal reference. For example, U+4E2D in a
    // Windows-1252 form goes out as `&#20013;`.
    out += "&#" + std::to_string(static_cast<unsigned long>(cp)) + ";";
  }
  if (cd != reinterpret_cast<iconv_t>(-1)) iconv_close(cd);
  return out;
}

// Both the reason and the address are escaped before they go into the markup. Ok has no reason, so
// its paragraph is empty.
std::string errorPageHtml(const std::string& url, LoadStatus status, LONG errorCode) {
  std::string reason;
  switch (status) {
    case LoadStatus::HttpError: reason = "HTTP " + std::to_string(errorCode); break;
    case LoadStatus::NotFound: reason = "The file or server was not found."; break;
    case LoadStatus::CannotConnect: reason = "Cannot connect to the server."; break;
    case LoadStatus::Timeout: reason = "The server did not answer in time."; break;
    case LoadStatus::BadAddress: reason = "The address is not valid."; break;
    case LoadStatus::TooLarge: reason = "The page is too large to be shown."; break;
    case LoadStatus::Offline: reason = "The page is not available offline."; break;
    case LoadStatus::Ok: break;
  }
  std::string u = htmlEscape(url);
  return std::string("<html><head><title>") + kErrorPageTitle + "</title></head><body><h1>" + kErrorPageTitle +
         "</h1><p>The page you are looking for is currently unavailable.</p><p id=\"reason\">" + htmlEscape(reason) +
         "</p><p>Address: <span id=\"address\">" + u + "</span></p></body></html>";
}

// The address is normalized once here, and both the dispatch and every result use that form.
LoadedPage loadPage(const LoadRequest& request) {
  std::string url = normalizeUrl(request.url);
  std::string scheme = urlScheme(url);
  if (scheme == "about") {
    LoadedPage page;
    page.url = url;
    page.charset = "utf-8";
    page.html = lower(url) == "about:blank" ? "<html><head></head><body></body></html>"
                                             : "<html><head></head><body>" + htmlEscape(url.substr(6)) + "</body></html>";
    return page;
  }
  if (scheme == "file") return loadFile(url, request.raw);
  if (scheme == "http" || scheme == "https")
    return request.offline ? failedPage(url, LoadStatus::Offline, INET_E_DATA_NOT_AVAILABLE) : loadHttp(request, url);
  // Any scheme not handled above is reported as an unknown protocol.
  return failedPage(url, LoadStatus::BadAddress, INET_E_UNKNOWN_PROTOCOL);
}

}  // namespace qv::browser
