#include "xt/Mat4.h"

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <new>

#include "xt/MatrixInverse.h"

namespace xt {

namespace {

const float kDegreesToRadians = 0.017453292f;
const float kDegreesToHalfRadians = 0.008726646f;

void setIdentity(float* m) {
    std::memset(m, 0, 16 * sizeof(float));
    m[0] = m[5] = m[10] = m[15] = 1.0f;
}

// Leaves a zero vector as it is.
void normalize3(float v[3]) {
    float len = std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
    if (len > 0.0f) {
        v[0] /= len;
        v[1] /= len;
        v[2] /= len;
    }
}

void cross3(float out[3], const float a[3], const float b[3]) {
    float x = a[1] * b[2] - a[2] * b[1];
    float y = a[2] * b[0] - a[0] * b[2];
    float z = a[0] * b[1] - a[1] * b[0];
    out[0] = x;
    out[1] = y;
    out[2] = z;
}

float dot3(const float a[3], const float b[3]) {
    return a[0] * b[0] + a[1] * b[1] + a[2] * b[2];
}

}  // namespace

const Mat4 Mat4::identity = {{1.0f, 0.0f, 0.0f, 0.0f, 0.0f, 1.0f, 0.0f, 0.0f, 0.0f, 0.0f, 1.0f,
                              0.0f, 0.0f, 0.0f, 0.0f, 1.0f}};

bool Mat4::invert() {
    double out[16];
    double det = invert4x4(m, out);
    if (!(std::fabs(det) > 1e-6)) {
        return false;
    }
    for (int i = 0; i < 16; ++i) {
        m[i] = static_cast<float>(out[i]);
    }
    return true;
}

bool Mat4::invertFrom(const Mat4& other) {
    *this = other;
    return invert();
}

void Mat4::transpose() {
    for (int r = 0; r < 4; ++r) {
        for (int c = r + 1; c < 4; ++c) {
            float tmp = m[4 * c + r];
            m[4 * c + r] = m[4 * r + c];
            m[4 * r + c] = tmp;
        }
    }
}

void Mat4::multiply(const Mat4& other) {
    multiply(*this, *this, other);
}

void Mat4::multiply(Mat4& out, const Mat4& a, const Mat4& b) {
    float result[16];
    for (int c = 0; c < 4; ++c) {
        for (int r = 0; r < 4; ++r) {
            float sum = 0.0f;
            for (int k = 0; k < 4; ++k) {
                sum += a.m[4 * k + r] * b.m[4 * c + k];
            }
            result[4 * c + r] = sum;
        }
    }
    std::memcpy(out.m, result, sizeof result);
}

void Mat4::transformPoint2(const Mat4& matrix, float point[2]) {
    const float* m = matrix.m;
    float x = point[0];
    float y = point[1];
    point[0] = m[0] * x + m[4] * y + m[12];
    point[1] = m[1] * x + m[5] * y + m[13];
}

bool Mat4::transformPointProjective(const Mat4& matrix, float point[3]) {
    const float* m = matrix.m;
    float x = point[0], y = point[1], z = point[2];
    float w = m[3] * x + m[7] * y + m[11] * z + m[15];
    if (w == 0.0f) {
        return false;
    }
    float r = 1.0f / w;
    point[0] = (m[0] * x + m[4] * y + m[8] * z + m[12]) * r;
    point[1] = (m[1] * x + m[5] * y + m[9] * z + m[13]) * r;
    point[2] = (m[2] * x + m[6] * y + m[10] * z + m[14]) * r;
    return true;
}

void Mat4::transformPoints3(const Mat4& matrix, int count, float* destination,
                            const float* source) {
    const float* m = matrix.m;
    for (int i = 0; i < count; ++i) {
        float x = source[3 * i], y = source[3 * i + 1], z = source[3 * i + 2];
        destination[3 * i] = m[0] * x + m[4] * y + m[8] * z + m[12];
        destination[3 * i + 1] = m[1] * x + m[5] * y + m[9] * z + m[13];
        destination[3 * i + 2] = m[2] * x + m[6] * y + m[10] * z + m[14];
    }
}

void Mat4::ortho(Mat4& out, float left, float right, float bottom, float top, float near,
                 float far) {
    float* m = out.m;
    setIdentity(m);
    if (right == left || top == bottom || far == near) {
        return;
    }
    m[0] = 2.0f / (right - left);
    m[5] = 2.0f / (top - bottom);
    m[10] = -2.0f / (far - near);
    m[12] = -(right + left) / (right - left);
    m[13] = -(top + bottom) / (top - bottom);
    m[14] = -(far + near) / (far - near);
}

void Mat4::frustum(Mat4& out, float left, float right, float bottom, float top, float near,
                   float far) {
    float* m = out.m;
    if (right == left || top == bottom || far == near) {
        setIdentity(m);
        return;
    }
    std::memset(m, 0, sizeof out.m);
    m[0] = 2.0f * near / (right - left);
    m[5] = 2.0f * near / (top - bottom);
    m[8] = (right + left) / (right - left);
    m[9] = (top + bottom) / (top - bottom);
    m[10] = -(far + near) / (far - near);
    m[11] = -1.0f;
    m[14] = -2.0f * far * near / (far - near);
}

void Mat4::perspective(Mat4& out, float fovy, float aspect, float near, float far) {
    perspectiveScaled(out, fovy, aspect, near, far, 1.0f, 1.0f);
}

void Mat4::perspectiveScaled(Mat4& out, float fovy, float aspect, float near, float far, float sx,
                             float sy) {
    float top = near * std::tan(fovy * kDegreesToHalfRadians);
    float right = aspect * top;
    right *= sx;
    top *= sy;
    frustum(out, -right, right, -top, top, near, far);
}

void Mat4::lookAt(Mat4& out, const float eye[3], const float target[3], const float up[3]) {
    float f[3] = {target[0] - eye[0], target[1] - eye[1], target[2] - eye[2]};
    normalize3(f);
    float s[3];
    cross3(s, f, up);
    normalize3(s);
    float u[3];
    cross3(u, s, f);
    float* m = out.m;
    m[0] = s[0];
    m[4] = s[1];
    m[8] = s[2];
    m[12] = -dot3(s, eye);
    m[1] = u[0];
    m[5] = u[1];
    m[9] = u[2];
    m[13] = -dot3(u, eye);
    m[2] = -f[0];
    m[6] = -f[1];
    m[10] = -f[2];
    m[14] = dot3(f, eye);
    m[3] = m[7] = m[11] = 0.0f;
    m[15] = 1.0f;
}

void Mat4::placeFacing(Mat4& out, const float position[3], const float direction[3],
                       const float up[3]) {
    float f[3] = {direction[0], direction[1], direction[2]};
    normalize3(f);
    float r[3];
    cross3(r, up, f);
    normalize3(r);
    float v[3];
    cross3(v, f, r);
    float* m = out.m;
    m[0] = r[0];
    m[1] = r[1];
    m[2] = r[2];
    m[4] = v[0];
    m[5] = v[1];
    m[6] = v[2];
    m[8] = f[0];
    m[9] = f[1];
    m[10] = f[2];
    m[12] = position[0];
    m[13] = position[1];
    m[14] = position[2];
    m[3] = m[7] = m[11] = 0.0f;
    m[15] = 1.0f;
}

void Mat4::makeRotation(Mat4& out, const float axis[3], float degrees) {
    float* m = out.m;
    setIdentity(m);
    float a = degrees * kDegreesToRadians;
    float c = std::cos(a);
    float s = std::sin(a);
    float t = 1.0f - c;
    float x = axis[0], y = axis[1], z = axis[2];
    m[0] = x * x * t + c;
    m[1] = x * y * t + z * s;
    m[2] = x * z * t - y * s;
    m[4] = x * y * t - z * s;
    m[5] = y * y * t + c;
    m[6] = y * z * t + x * s;
    m[8] = x * z * t + y * s;
    m[9] = y * z * t - x * s;
    m[10] = z * z * t + c;
}

void Mat3::set(float a0, float a1, float a2, float a3, float a4, float a5, float a6, float a7,
               float a8) {
    const float rows[9] = {a0, a1, a2, a3, a4, a5, a6, a7, a8};
    for (int r = 0; r < 3; ++r) {
        for (int c = 0; c < 3; ++c) {
            m[3 * c + r] = rows[3 * r + c];
        }
    }
}

int Mat3::identity() {
    static const float kIdentity[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
    std::memcpy(m, kIdentity, sizeof m);
    return 9;
}

void Mat3::copy(const Mat3& other) {
    std::memcpy(m, other.m, sizeof m);
}

void Mat3::fromMat4(const Mat4& other) {
    for (int c = 0; c < 3; ++c) {
        for (int r = 0; r < 3; ++r) {
            m[3 * c + r] = other.m[4 * c + r];
        }
    }
}

void Mat3::multiply(const Mat3& other) {
    multiply(*this, *this, other);
}

void Mat3::multiply(Mat3& out, const Mat3& a, const Mat3& b) {
    float result[9];
    for (int c = 0; c < 3; ++c) {
        for (int r = 0; r < 3; ++r) {
            float sum = 0.0f;
            for (int k = 0; k < 3; ++k) {
                sum += a.m[3 * k + r] * b.m[3 * c + k];
            }
            result[3 * c + r] = sum;
        }
    }
    std::memcpy(out.m, result, sizeof result);
}

void Mat3::multiplyScalar(float s) {
    for (float& e : m) {
        e *= s;
    }
}

void Mat3::add(const Mat3& other) {
    for (int i = 0; i < 9; ++i) {
        m[i] += other.m[i];
    }
}

bool Mat3::equals(const Mat3& other) const {
    for (int i = 0; i < 9; ++i) {
        if (m[i] != other.m[i]) {
            return false;
        }
    }
    return true;
}

void* alignedAlloc(std::size_t size) {
    void* block = nullptr;
    if (posix_memalign(&block, 16, size == 0 ? 16 : size) != 0) {
        throw std::bad_alloc();
    }
    return block;
}

void alignedFree(void* block) {
    std::free(block);
}

}  // namespace xt
