"""An independent reader and writer of MATLAB version 4 files: checks those in a directory, and adds one of its own."""
import os
import sys

import numpy as np
from scipy.io import loadmat, savemat

os.chdir(sys.argv[1])
values = np.array([[1, 2, 3], [4, 5, 6]])
text = np.array([list("ab  "), list("    "), list("abcd")])
types = {"int": np.int32, "float": np.float32, "double": np.float64, "floatRows": np.float32, "doubleRows": np.float64}

for layout, as_stored in (("binNormal", np.asarray), ("binTrans", np.transpose)):
    found = loadmat(layout + ".mat", chars_as_strings=False)
    assert ["".join(row).strip() for row in found["Aclass"]] == ["Test", "1.0", "", layout]
    np.testing.assert_array_equal(found["text"], as_stored(text))
    for name, dtype in types.items():
        np.testing.assert_array_equal(found[name], as_stored(values).astype(dtype), strict=True)

found = loadmat("trajectory.mat")
np.testing.assert_array_equal(found["dataInfo"].T, [[0, 1, 0, -1]])
np.testing.assert_array_equal(found["data_2"].T, [[0.5], [0.75]])

matrices = {"complex": values + 7j, "text": np.array(["ab  ", "    ", "abcd"])}
matrices.update({name: values.astype(types[name]) for name in ("int", "float", "double")})
savemat("scipy.mat", matrices, format="4")
