/* genPrintFixture.h - what the printer tests share: records built by hand
 * (lists of texts, items and namespace declarations whose nodes live in the
 * fixture), standard output captured around a printer call, and a table
 * runner that names the failing case. */
#ifndef GENPRINTFIXTURE_H
#define GENPRINTFIXTURE_H

#include "examplesWSDLPrint.h"

#include "../core/rtxPrintCapture.h"

#include <gtest/gtest.h>

#include <deque>
#include <functional>
#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

/* One printed case: what it shows, the call, the exact output. */
struct PrintCase {
    const char* what;
    std::function<void()> print;
    std::string expected;
};

class GenPrint : public ::testing::Test {
  protected:
    static RtXmlString text(const char* s) {
        RtXmlString v;
        v.cdata = FALSE;
        v.value = s;
        return v;
    }

    /* A list whose nodes point to the given items, in order; the count is
     * set to `count` when given (a count that disagrees with the nodes). */
    RtxDList list(const std::vector<const void*>& items, long count = -1) {
        RtxDList l{};
        for (const void* item : items) {
            nodes_.push_back(RtxDListNode{const_cast<void*>(item), nullptr, l.tail});
            RtxDListNode* node = &nodes_.back();
            (l.tail != nullptr ? l.tail->next : l.head) = node;
            l.tail = node;
            l.count++;
        }
        if (count >= 0) {
            l.count = static_cast<uint32_t>(count);
        }
        return l;
    }

    /* A list of texts held by the fixture. */
    RtxDList texts(std::initializer_list<const char*> values, long count = -1) {
        std::vector<const void*> items;
        for (const char* v : values) {
            strings_.push_back(text(v));
            items.push_back(&strings_.back());
        }
        return list(items, count);
    }

    /* Namespace declarations {prefix, uri}; a null or empty prefix is the
     * default namespace. */
    RtxDList namespaces(std::initializer_list<std::pair<const char*, const char*>> decls) {
        std::vector<const void*> items;
        for (const auto& d : decls) {
            ns_.push_back(RtXmlNamespace{d.first, d.second});
            items.push_back(&ns_.back());
        }
        return list(items);
    }

    static void expectCases(const std::vector<PrintCase>& cases) {
        for (const PrintCase& c : cases) {
            SCOPED_TRACE(c.what);
            EXPECT_EQ(c.expected, rtxTestCaptureStdout(c.print));
        }
    }

  private:
    std::deque<RtxDListNode> nodes_;
    std::deque<RtXmlString> strings_;
    std::deque<RtXmlNamespace> ns_;
};

#endif
