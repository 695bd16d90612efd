#include "render/truth_io.h"

#include <cstdio>
#include <fstream>
#include <opencv2/imgcodecs.hpp>

namespace vantrel::render {

namespace {

void appendString(std::string& out, const std::string& s)
{
    out.push_back('"');
    for (unsigned char c : s) {
        switch (c) {
        case '"':
            out += "\\\"";
            break;
        case '\\':
            out += "\\\\";
            break;
        case '\n':
            out += "\\n";
            break;
        case '\r':
            out += "\\r";
            break;
        case '\t':
            out += "\\t";
            break;
        default:
            if (c < 0x20) {
                char buf[8];
                std::snprintf(buf, sizeof buf, "\\u%04x", c);
                out += buf;
            } else {
                out.push_back(char(c));
            }
        }
    }
    out.push_back('"');
}

void appendQuad(std::string& out, const Quad& q)
{
    out += "[";
    for (int i = 0; i < 4; ++i) {
        char buf[64];
        std::snprintf(buf, sizeof buf, "%s[%.2f,%.2f]", i ? "," : "", q[i].x, q[i].y);
        out += buf;
    }
    out += "]";
}

bool endsWith(const std::string& s, const std::string& tail)
{
    if (s.size() < tail.size()) {
        return false;
    }
    for (std::size_t i = 0; i < tail.size(); ++i) {
        if (std::tolower(static_cast<unsigned char>(s[s.size() - tail.size() + i])) != tail[i]) {
            return false;
        }
    }
    return true;
}

}  // namespace

std::string truthJson(const Page& page, const std::vector<std::pair<std::string, std::string>>& fields)
{
    std::string out = "{\n";
    out += "  \"width\": " + std::to_string(page.image.cols) + ",\n";
    out += "  \"height\": " + std::to_string(page.image.rows) + ",\n";
    out += "  \"turn\": " + std::to_string(page.quarterTurns * 90) + ",\n";
    out += "  \"fields\": [";
    for (std::size_t i = 0; i < fields.size(); ++i) {
        out += i ? ",\n    {" : "\n    {";
        out += "\"field\": ";
        appendString(out, fields[i].first);
        out += ", \"value\": ";
        appendString(out, fields[i].second);
        out += "}";
    }
    out += fields.empty() ? "],\n" : "\n  ],\n";
    out += "  \"lines\": [";
    for (std::size_t i = 0; i < page.lines.size(); ++i) {
        const LineTruth& l = page.lines[i];
        out += i ? ",\n    {" : "\n    {";
        out += "\"text\": ";
        appendString(out, l.text);
        out += ", \"field\": ";
        appendString(out, l.field);
        out += ", \"font\": ";
        appendString(out, l.font);
        out += ", \"size\": " + std::to_string(l.pixelSize);
        out += ", \"colour\": " + std::to_string(l.colour);
        out += ", \"direction\": " + std::to_string(int(l.direction));
        out += l.sideways ? ", \"sideways\": true" : "";
        out += ", \"box\": ";
        appendQuad(out, l.box);
        out += ",\n      \"chars\": [";
        for (std::size_t k = 0; k < l.chars.size(); ++k) {
            out += k ? ", {" : "{";
            out += "\"char\": ";
            appendString(out, toUtf8(std::u32string(1, l.chars[k].code)));
            out += l.chars[k].blank ? ", \"blank\": true" : "";
            out += ", \"box\": ";
            appendQuad(out, l.chars[k].box);
            out += ", \"cell\": ";
            appendQuad(out, l.chars[k].cell);
            out += "}";
        }
        out += "]}";
    }
    out += page.lines.empty() ? "]\n}\n" : "\n  ]\n}\n";
    return out;
}

bool writeImage(const std::string& path, const cv::Mat& image)
{
    std::vector<int> params;
    if (endsWith(path, ".jpg") || endsWith(path, ".jpeg")) {
        params = {cv::IMWRITE_JPEG_QUALITY, 92};
    }
    try {
        return cv::imwrite(path, image, params);
    } catch (const cv::Exception&) {
        return false;
    }
}

bool writeText(const std::string& path, const std::string& text)
{
    std::ofstream f(path, std::ios::binary);
    f << text;
    return bool(f);
}

}  // namespace vantrel::render
