;;; rcl-mode-test.el --- Tests of rcl-mode  -*- lexical-binding: t; -*-

;; Checks the faces against the annotations of sample.rcl, the same ones the
;; TextMate grammar is tested with (a line "#  ^^^ SCOPE" or "# <--- SCOPE"
;; names the scope of those columns of the line above it), and the
;; compilation error regexp against each form of veltc diagnostic.
;;   emacs --batch -Q -L editors/emacs -l editors/tests/rcl-mode-test.el \
;;         -f ert-run-tests-batch-and-exit

;;; Code:

(require 'ert)
(require 'rcl-mode)

(defconst rcl-test-sample
  (expand-file-name "sample.rcl" (file-name-directory
                                  (or load-file-name buffer-file-name))))

(defconst rcl-test-faces
  '(("keyword.other.rcl" . font-lock-keyword-face)
    ("constant.language.rcl" . font-lock-constant-face)
    ("variable.other.rcl" . font-lock-variable-name-face)
    ("string.quoted.double.rcl" . font-lock-string-face)
    ("constant.numeric.decimal.rcl" . rcl-number-face)
    ("punctuation.separator.key-value.rcl" . rcl-colon-face)
    ("invalid.illegal.rcl" . rcl-error-face)
    ("source.rcl" . nil))
  "The face of each scope in the annotations.")

(defun rcl-test-annotation (line)
  "Return (COLUMNS . SCOPE) for the annotation LINE, or nil for a source line."
  (cond
   ((string-match "\\`#[ \t]*<\\(~*\\)\\(-+\\)[ \t]+\\([-a-z.]+\\)" line)
    (let ((from (length (match-string 1 line))))
      (cons (number-sequence from (+ from (length (match-string 2 line)) -1))
            (match-string 3 line))))
   ((string-match "\\`#[ \t]*\\^" line)
    (let (columns)
      (dotimes (i (length line))
        (when (eq (aref line i) ?^) (push i columns)))
      (string-match "[ \t]\\([a-z][-a-z.]*\\)" line)
      (cons (nreverse columns) (match-string 1 line))))))

(ert-deftest rcl-mode-faces ()
  (with-temp-buffer
    (insert-file-contents rcl-test-sample)
    (setq buffer-file-name rcl-test-sample)
    (set-auto-mode)
    (should (eq major-mode 'rcl-mode))
    (font-lock-ensure)
    (let ((faults '()) (checked 0) (source nil))
      (goto-char (point-min))
      (forward-line 1)
      (while (not (eobp))
        (let* ((line (buffer-substring (point) (line-end-position)))
               (annotation (rcl-test-annotation line)))
          (if (not annotation)
              (setq source (point))
            (let ((want (cdr (assoc (cdr annotation) rcl-test-faces))))
              (unless (assoc (cdr annotation) rcl-test-faces)
                (push (format "no face for scope %s" (cdr annotation)) faults))
              (dolist (column (car annotation))
                (let ((got (get-text-property (+ source column) 'face)))
                  (setq checked (1+ checked))
                  (unless (eq got want)
                    (push (format "line %d column %d: %S, want %S"
                                  (line-number-at-pos source) (1+ column) got want)
                          faults)))))))
        (forward-line 1))
      (should (equal (nreverse faults) '()))
      (should (> checked 100)))
    ;; A literal string that the file ends in is never closed.
    (goto-char (point-max))
    (insert "trace : \"open")
    (font-lock-ensure)
    (should (eq (get-text-property (- (point-max) 5) 'face) 'rcl-error-face))
    (should (eq (get-text-property (1- (point-max)) 'face) 'rcl-error-face))))

(ert-deftest rcl-mode-compilation-regexp ()
  (let ((regexp (nth 1 (assq 'veltc compilation-error-regexp-alist-alist))))
    (should (memq 'veltc compilation-error-regexp-alist))
    ;; line: (file line column type), type 2 error, 1 warning, 0 note
    (dolist (row '(("dir/a.rcl:3:7: error: Unexpected token \"x\"."
                    "dir/a.rcl" "3" "7" 2)
                   ("dir/a.rcl:12:1: warning: \":\" expected after \"check\" - inserted."
                    "dir/a.rcl" "12" "1" 1)
                   ("dir/a.rcl:3:7: note: did you mean \"trace\"?"
                    "dir/a.rcl" "3" "7" 0)
                   ("b c.rcl: error: Cannot open RCL file \"b c\"."
                    "b c.rcl" nil nil 2)
                   ("Error in line 3 : Unexpected token \"x\"." nil)
                   ("DONE" nil)))
      (let ((line (car row)))
        (if (not (cadr row))
            (should-not (string-match regexp line))
          (should (string-match regexp line))
          (should (equal (list line (match-string 1 line) (match-string 2 line)
                               (match-string 3 line)
                               (cond ((match-beginning 4) 1) ((match-beginning 5) 0) (t 2)))
                         row)))))))

(ert-deftest rcl-mode-compile-command ()
  (with-temp-buffer
    (setq buffer-file-name "/tmp/some dir/a b.rcl")
    (rcl-mode)
    (should (equal compile-command
                   "veltc --batch --quiet --diagnostics=gnu --rcl=a\\ b.rcl"))))

;;; rcl-mode-test.el ends here
