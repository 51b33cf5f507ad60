// The records of one binary header block, in order, decoded in the block's layout: the one
// record reader of the strict reader (which refuses a keyword out of place) and the release
// check's walk (which reports it and reads on).
#pragma once

#include "HeaderFields.h"

#include <cstdint>

class CRecordCursor {
public:
    CRecordCursor(const unsigned char* bytes, const BinaryLayout& layout)
        : m_bytes(bytes), m_layout(layout) {}

    // The next record; an integer record takes the layout's integer size, others 16 bytes.
    const unsigned char* next(bool integer) {
        const unsigned char* record = m_bytes + m_offset;
        m_offset += integer ? m_layout.integerRecord : kRecordSize;
        return record;
    }
    // Offset of the next record from the block's start.
    int offset() const { return m_offset; }

    std::int32_t integer(const unsigned char* record) const {
        return getInt32(record + kValueOffset, m_layout.order);
    }
    double real(const unsigned char* record) const {
        return getDouble(record + kValueOffset, m_layout.order);
    }
    // The text's bytes held as 8 characters (see holdText).
    static void text(const unsigned char* record, char* field) {
        holdText(field, reinterpret_cast<const char*>(record + kValueOffset), kTextSize);
    }

private:
    const unsigned char* m_bytes;
    BinaryLayout m_layout;
    int m_offset = 0;
};
