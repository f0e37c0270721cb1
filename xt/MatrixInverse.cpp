/*
 * Inverts a column-major 4x4 float matrix in double precision by complementary-minor expansion.
 * Twelve 2x2 minors of the top and bottom row pairs give both the determinant and every cofactor,
 * and the result is the adjugate scaled by 1/det.
 */
#include "xt/MatrixInverse.h"

namespace xt {

double invert4x4(const float m[16], double out[16]) {
    // a[r][c] is row r, column c.
    double a[4][4];
    for (int c = 0; c < 4; ++c) {
        for (int r = 0; r < 4; ++r) {
            a[r][c] = m[4 * c + r];
        }
    }
    // 2x2 minors of the top two rows (s) and of the bottom two rows (c).
    double s0 = a[0][0] * a[1][1] - a[0][1] * a[1][0];
    double s1 = a[0][0] * a[1][2] - a[0][2] * a[1][0];
    double s2 = a[0][0] * a[1][3] - a[0][3] * a[1][0];
    double s3 = a[0][1] * a[1][2] - a[0][2] * a[1][1];
    double s4 = a[0][1] * a[1][3] - a[0][3] * a[1][1];
    double s5 = a[0][2] * a[1][3] - a[0][3] * a[1][2];
    double c5 = a[2][2] * a[3][3] - a[2][3] * a[3][2];
    double c4 = a[2][1] * a[3][3] - a[2][3] * a[3][1];
    double c3 = a[2][1] * a[3][2] - a[2][2] * a[3][1];
    double c2 = a[2][0] * a[3][3] - a[2][3] * a[3][0];
    double c1 = a[2][0] * a[3][2] - a[2][2] * a[3][0];
    double c0 = a[2][0] * a[3][1] - a[2][1] * a[3][0];
    // Laplace expansion along the top two rows: each top minor times its complementary bottom
    // minor, signs alternating; for the identity only s0 and c5 are 1, so det is 1.
    double det = s0 * c5 - s1 * c4 + s2 * c3 + s3 * c2 - s4 * c1 + s5 * c0;
    if (det == 0.0) {
        return 0.0;
    }
    double inv[4][4];
    inv[0][0] = a[1][1] * c5 - a[1][2] * c4 + a[1][3] * c3;
    inv[0][1] = -a[0][1] * c5 + a[0][2] * c4 - a[0][3] * c3;
    inv[0][2] = a[3][1] * s5 - a[3][2] * s4 + a[3][3] * s3;
    inv[0][3] = -a[2][1] * s5 + a[2][2] * s4 - a[2][3] * s3;
    inv[1][0] = -a[1][0] * c5 + a[1][2] * c2 - a[1][3] * c1;
    inv[1][1] = a[0][0] * c5 - a[0][2] * c2 + a[0][3] * c1;
    inv[1][2] = -a[3][0] * s5 + a[3][2] * s2 - a[3][3] * s1;
    inv[1][3] = a[2][0] * s5 - a[2][2] * s2 + a[2][3] * s1;
    inv[2][0] = a[1][0] * c4 - a[1][1] * c2 + a[1][3] * c0;
    inv[2][1] = -a[0][0] * c4 + a[0][1] * c2 - a[0][3] * c0;
    inv[2][2] = a[3][0] * s4 - a[3][1] * s2 + a[3][3] * s0;
    inv[2][3] = -a[2][0] * s4 + a[2][1] * s2 - a[2][3] * s0;
    inv[3][0] = -a[1][0] * c3 + a[1][1] * c1 - a[1][2] * c0;
    inv[3][1] = a[0][0] * c3 - a[0][1] * c1 + a[0][2] * c0;
    inv[3][2] = -a[3][0] * s3 + a[3][1] * s1 - a[3][2] * s0;
    inv[3][3] = a[2][0] * s3 - a[2][1] * s1 + a[2][2] * s0;
    // One division, then a multiply for each of the sixteen entries.
    double invDet = 1.0 / det;
    for (int c = 0; c < 4; ++c) {
        for (int r = 0; r < 4; ++r) {
            // inv already holds the transposed cofactors in row-column form, so storing inv[r][c]
            // at 4c + r yields the inverse in column-major order.
            out[4 * c + r] = inv[r][c] * invDet;
        }
    }
    return det;
}

}  // namespace xt
